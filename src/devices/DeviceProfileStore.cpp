#include "devices/DeviceProfileStore.h"

#include <array>

namespace halyard {

namespace {

constexpr const char* kDevicesKey = "Software\\Halyard\\Devices";

std::string DeviceKey(const std::string& name) { return std::string(kDevicesKey) + "\\" + name; }

}  // namespace

std::vector<std::string> DeviceProfileStore::ListDeviceNames() const {
    return registry_.subkeyNames(kDevicesKey);
}

DeviceProfile DeviceProfileStore::ReadDeviceProfile(const std::string& name) const {
    DeviceProfile profile;
    if (name.empty()) return profile;  // would name the "Devices" key itself
    for (const auto& field : kDeviceProfileFields) {
        profile.*field.member = registry_.value(DeviceKey(name), field.name).value_or("");
    }
    return profile;
}

void DeviceProfileStore::SaveDeviceProfiles(
    const std::vector<std::pair<std::string, DeviceProfile>>& devices) {
    registry_.write([&](RegistryWriter& writer) {
        writer.deleteKeyTree(kDevicesKey);
        for (const auto& [name, profile] : devices) {
            // An empty name cannot be a subkey; like a key that cannot be
            // created, it is left out.
            if (name.empty()) continue;
            for (const auto& field : kDeviceProfileFields) {
                writer.setValue(DeviceKey(name), field.name, profile.*field.member);
            }
        }
    });
}

}  // namespace halyard
