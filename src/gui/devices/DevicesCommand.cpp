#include "gui/devices/DevicesCommand.h"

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
        if (DevicesDialog::Modal::exec(dialog) != QDialog::Accepted) return;
        // The device operated on stays the target, under its new name after
        // a rename; results of a device that is gone are not left on show.
        const std::string selected = window.selectedDeviceName().toStdString();
        window.setDeviceNames(dialog.savedNames());
        window.refreshDeviceIdentity();
        if (selected.empty()) return;
        const std::string now = dialog.nameAfterEdits(selected);
        if (now.empty() || !window.selectDevice(QString::fromStdString(now))) {
            window.clearResults();
        }
    });
}

}  // namespace halyard
