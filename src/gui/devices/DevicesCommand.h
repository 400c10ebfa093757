#pragma once

#include "gui/devices/HeardDevicesDialog.h"

namespace halyard {

class MainWindow;
class DeviceProfileStore;

// Makes the main window's "Devices" command (and its start-up opening) run
// the devices dialog over the store; OK refills the device selector. The
// devices dialog opens the devices heard, whose listens are made with
// `listen` (without an environment the table is only shown). The window
// reads each device's stored identity from the store too.
void InstallDevicesDialog(MainWindow& window, DeviceProfileStore& store,
                          HeardDevicesDialog::ListenSetup listen = {});

}  // namespace halyard
