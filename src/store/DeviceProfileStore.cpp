#include "store/DeviceProfileStore.h"

#include <array>

#include "store/DeviceNames.h"
#include "util/AsciiCase.h"

namespace halyard {

namespace {

constexpr const char* kDevicesKey = "Software\\Halyard\\Devices";

std::string DeviceKey(const std::string& name) { return std::string(kDevicesKey) + "\\" + name; }

// An empty name would be the "Devices" key itself, a "\" a key below a device.
// Devices stored before names were checked further stay reachable.
bool IsOneKeyName(const std::string& name) {
    return !name.empty() && name.find('\\') == std::string::npos;
}

}  // namespace

std::vector<std::string> DeviceProfileStore::listDeviceNames() const {
    return registry_.subkeyNames(kDevicesKey);
}

std::optional<std::string> DeviceProfileStore::findDeviceName(const std::string& name) const {
    for (const std::string& stored : listDeviceNames()) {
        if (EqualsIgnoreAsciiCase(stored, name)) return stored;
    }
    return std::nullopt;
}

DeviceProfile DeviceProfileStore::readDeviceProfile(const std::string& name) const {
    DeviceProfile profile;
    if (name.empty()) return profile;  // would name the "Devices" key itself
    for (const auto& field : kDeviceProfileFields) {
        profile.*field.member = registry_.value(DeviceKey(name), field.name).value_or("");
    }
    return profile;
}

void DeviceProfileStore::saveDeviceProfiles(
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

void DeviceProfileStore::updateDeviceProfile(const std::string& name, const DeviceProfile& whenNew,
                                             const std::function<void(DeviceProfile&)>& change) {
    updateStoredDevice(name, &whenNew, change);
}

void DeviceProfileStore::saveReportedConnectionRequestUrl(const std::string& name,
                                                          const std::string& url) {
    updateStoredDevice(name, nullptr, [&url](DeviceProfile& profile) {
        profile.ReportedConnectionRequestURL = url;
    });
}

void DeviceProfileStore::saveDataModelRoot(const std::string& name, const std::string& root) {
    updateStoredDevice(name, nullptr,
                       [&root](DeviceProfile& profile) { profile.DataModelRoot = root; });
}

void DeviceProfileStore::saveDeviceIdentity(const std::string& name, const std::string& identity) {
    updateStoredDevice(name, nullptr, [&identity](DeviceProfile& profile) {
        if (profile.DeviceIdentity.empty()) profile.DeviceIdentity = identity;
    });
}

void DeviceProfileStore::updateStoredDevice(const std::string& name, const DeviceProfile* whenNew,
                                            const std::function<void(DeviceProfile&)>& change) {
    if (!IsOneKeyName(name)) return;
    // Nothing to do needs no write lock; the device may still go meanwhile,
    // so the transaction looks again. A stored device the change leaves as
    // it is (a run that learns what the last one did) is not written again.
    if (!whenNew) {
        const std::optional<std::string> found = findDeviceName(name);
        if (!found) return;
        const DeviceProfile before = readDeviceProfile(*found);
        DeviceProfile after = before;
        change(after);
        if (after == before) return;
    }
    registry_.write([&](RegistryWriter& writer) {
        const std::optional<std::string> found = findDeviceName(name);
        if (!found && !whenNew) return;
        const std::string stored = found.value_or(name);
        DeviceProfile profile = found ? readDeviceProfile(*found) : *whenNew;
        change(profile);
        for (const auto& field : kDeviceProfileFields) {
            writer.setValue(DeviceKey(stored), field.name, profile.*field.member);
        }
    });
}

void DeviceProfileStore::removeDeviceProfile(const std::string& name) {
    if (!IsOneKeyName(name)) return;
    registry_.write([&](RegistryWriter& writer) { writer.deleteKeyTree(DeviceKey(name)); });
}

}  // namespace halyard
