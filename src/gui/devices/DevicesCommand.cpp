#include "gui/devices/DevicesCommand.h"

#include "gui/devices/DevicesDialog.h"
#include "gui/main/MainWindow.h"

namespace halyard {

void InstallDevicesDialog(MainWindow& window, DeviceProfileStore& store) {
    window.setDevicesDialogHook([&window, &store] {
        DevicesDialog dialog(store, window.localAddress(), &window);
        if (DevicesDialog::Modal::exec(dialog) == QDialog::Accepted) {
            window.setDeviceNames(dialog.savedNames());
        }
    });
}

}  // namespace halyard
