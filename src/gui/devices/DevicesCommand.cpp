#include "gui/devices/DevicesCommand.h"

#include "gui/common/MessageBoxes.h"
#include "gui/devices/DevicesDialog.h"
#include "gui/main/MainWindow.h"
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
    window.setDevicesDialogHook([&window, &store, listen = std::move(listen)] {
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
    });
}

}  // namespace halyard
