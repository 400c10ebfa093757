#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/DeviceProfile.h"
#include "store/SettingsRegistry.h"

namespace halyard {

// The stored device list: "Software\Halyard\Devices", one subkey per device
// name holding its settings as string values. Store failures surface as
// SettingsError.
class DeviceProfileStore {
  public:
    explicit DeviceProfileStore(SettingsRegistry& registry) : registry_(registry) {}

    // The registry the devices are kept in, for settings beside them.
    SettingsRegistry& registry() const { return registry_; }

    // Sorted ignoring case; empty when nothing is stored.
    std::vector<std::string> listDeviceNames() const;
    // The stored spelling of a device name given in any letter case.
    std::optional<std::string> findDeviceName(const std::string& name) const;
    // A missing device or value reads as empty text; no defaults.
    DeviceProfile readDeviceProfile(const std::string& name) const;
    // Replaces the whole list in one transaction. Names differing only in case
    // end in one device holding the values written last; an empty list leaves
    // no "Devices" key.
    void saveDeviceProfiles(const std::vector<std::pair<std::string, DeviceProfile>>& devices);
    // Changes one device in one transaction, reading it inside that
    // transaction too, so that what another program saves meanwhile is
    // neither lost nor undone. `change` gets the stored profile, or `whenNew`
    // when no device has this name (in any letter case); a stored device
    // keeps the spelling of its name.
    void updateDeviceProfile(const std::string& name, const DeviceProfile& whenNew,
                             const std::function<void(DeviceProfile&)>& change);
    // Notes the connection request URL the device reported, for the device
    // of this name (any letter case). A device that is not stored is not
    // made: a run may outlive the device it was started for.
    void saveReportedConnectionRequestUrl(const std::string& name, const std::string& url);
    // Notes the data model root the device's Inform showed, the same way.
    void saveDataModelRoot(const std::string& name, const std::string& root);
    // Pins the device this profile acts on, unless one is pinned already (the
    // operator may have typed another meanwhile).
    void saveDeviceIdentity(const std::string& name, const std::string& identity);
    // Removes the one device of this name (any letter case), if stored.
    void removeDeviceProfile(const std::string& name);

  private:
    // updateDeviceProfile's transaction; a name not stored is created from
    // `whenNew`, or left alone when that is null.
    void updateStoredDevice(const std::string& name, const DeviceProfile* whenNew,
                            const std::function<void(DeviceProfile&)>& change);

    SettingsRegistry& registry_;
};

}  // namespace halyard
