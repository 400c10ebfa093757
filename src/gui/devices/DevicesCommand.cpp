#include "gui/devices/DevicesCommand.h"

#include "gui/devices/DevicesDialog.h"
#include "gui/main/MainWindow.h"

namespace halyard {

void InstallDevicesDialog(MainWindow& window, DeviceProfileStore& store) {
    window.setDevicesDialogHook([&window, &store] {
        DevicesDialog dialog(store, window.localAddress(), &window);
        if (DevicesDialog::Modal::exec(dialog) != QDialog::Accepted) return;
        // The device operated on stays the target, under its new name after
        // a rename; results of a device that is gone are not left on show.
        const std::string selected = window.selectedDeviceName().toStdString();
        window.setDeviceNames(dialog.savedNames());
        if (selected.empty()) return;
        const std::string now = dialog.nameAfterEdits(selected);
        if (now.empty() || !window.selectDevice(QString::fromStdString(now))) {
            window.clearResults();
        }
    });
}

}  // namespace halyard
