#include "gui/devices/DevicesCommand.h"

#include <QTimer>

#include "gui/common/MessageBoxes.h"
#include "gui/devices/DevicesDialog.h"
#include "gui/main/MainWindow.h"
#include "session/ConnectionTarget.h"
#include "store/DeviceProfileStore.h"
#include "store/SettingsRegistry.h"

namespace halyard {

void InstallDevicesDialog(MainWindow& window, DeviceProfileStore& store,
                          HeardDevicesDialog::ListenSetup listen) {
    window.setStoredIdentityLookup([&store](const QString& device) {
        try {
            return QString::fromStdString(
                store.readDeviceProfile(device.toStdString()).DeviceIdentity);
        } catch (const SettingsError&) {
            return QString();  // only a tooltip goes without it
        }
    });
    window.setStoredAddressLookup([&store](const QString& device) {
        try {
            const DeviceProfile profile = store.readDeviceProfile(device.toStdString());
            if (profile.CPEAddress.empty()) return QString();
            // Never a password written into the address.
            return QString::fromStdString(
                HostAndPort(SplitCpeAddress(profile.CPEAddress, ""), profile.CPEPort));
        } catch (const SettingsError&) {
            return QString();
        }
    });
    // The devices dialog, with a device chosen among the devices heard
    // already added when there is one.
    auto openDevices = [&window, &store, listen](std::optional<HeardDevice> fromHeard) {
        DevicesDialog dialog(store, window.localAddress(), &window);
        dialog.setHeardDevicesHook([&store, &listen](QWidget* parent) {
            HeardDevicesDialog heard(store.registry(), listen, parent);
            std::optional<HeardDevice> chosen;
            if (HeardDevicesDialog::Modal::exec(heard) == QDialog::Accepted) {
                chosen = heard.chosenDevice();
            }
            return chosen;
        });
        const QString before = window.selectedDeviceName();
        dialog.preselect(before);
        // Added once the dialog shows, so its name is asked for in place.
        if (fromHeard) {
            QTimer::singleShot(0, &dialog, [&dialog, profile = ProfileFromHeardDevice(*fromHeard)] {
                dialog.addDevice(profile);
            });
        }
        if (DevicesDialog::Modal::exec(dialog) != QDialog::Accepted) return;
        // The device chosen in the list is the one in use after OK; with none
        // chosen, the one in use stays, under its new name after a rename.
        // Switching devices drops the rows of the other one.
        const QString now =
            before.isEmpty() ? QString()
                             : QString::fromStdString(dialog.nameAfterEdits(before.toStdString()));
        if (!before.isEmpty() && !now.isEmpty() && now != before) window.deviceRenamed(before, now);
        const QString chosen = QString::fromStdString(dialog.chosenDevice());
        window.setDeviceNames(dialog.savedNames(), chosen.isEmpty() ? now : chosen);
        window.refreshDeviceIdentity();
        if (!before.isEmpty() && now.isEmpty()) {
            const QString next = window.selectedDeviceName();
            MessageBoxes::information(
                &window, next.isEmpty()
                             ? QObject::tr("\"%1\" was deleted; no device is left.").arg(before)
                             : QObject::tr("\"%1\" was deleted; \"%2\" is the selected device now.")
                                   .arg(before, next));
        }
    };
    window.setDevicesDialogHook([openDevices] { openDevices(std::nullopt); });
    window.setHeardDevicesHook([&window, &store, listen, openDevices] {
        HeardDevicesDialog heard(store.registry(), listen, &window);
        if (HeardDevicesDialog::Modal::exec(heard) != QDialog::Accepted) return;
        if (const std::optional<HeardDevice> chosen = heard.chosenDevice()) openDevices(chosen);
    });
}

}  // namespace halyard
