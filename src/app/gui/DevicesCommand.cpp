/*
 * Installs the window's devices hook. Each run opens the devices dialog modally and, on Accept,
 * passes the saved device names back to the window.
 */
#include "app/gui/DevicesCommand.h"

#include "app/gui/CHalyardDlg.h"
#include "devices/gui/CHalyardDevices.h"

namespace halyard {

void InstallDevicesDialog(CHalyardDlg& window, DeviceProfileStore& store) {
    window.setDevicesDialogHook([&window, &store] {
        CHalyardDevices dialog(store, window.localAddress(), &window);
        if (dialog.run() == QDialog::Accepted) window.setDeviceNames(dialog.savedNames());
    });
}

}  // namespace halyard
