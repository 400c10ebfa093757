#pragma once

namespace halyard {

class MainWindow;
class DeviceProfileStore;

// Makes the main window's "Devices" command (and its start-up opening) run
// the devices dialog over the store; OK refills the device selector.
void InstallDevicesDialog(MainWindow& window, DeviceProfileStore& store);

}  // namespace halyard
