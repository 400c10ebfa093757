#pragma once

#include <array>
#include <string>

namespace halyard {

// The ten text settings of one device, named like the stored values.
struct DeviceProfile {
    std::string ACSPort;
    std::string ACSPath;
    std::string CPEPort;
    std::string CPEPath;
    std::string CPEProxy;
    std::string CPEAddress;
    std::string ACSUsername;
    std::string ACSPassword;
    std::string CPEUsername;
    std::string CPEPassword;

    bool operator==(const DeviceProfile&) const = default;
};

struct DeviceProfileField {
    const char* name;  // the stored value's name
    std::string DeviceProfile::*member;
};

// The ten settings in the order they are written, and so enumerate in.
inline constexpr std::array<DeviceProfileField, 10> kDeviceProfileFields{{
    {"ACSPort", &DeviceProfile::ACSPort},
    {"ACSPath", &DeviceProfile::ACSPath},
    {"ACSUsername", &DeviceProfile::ACSUsername},
    {"ACSPassword", &DeviceProfile::ACSPassword},
    {"CPEPort", &DeviceProfile::CPEPort},
    {"CPEPath", &DeviceProfile::CPEPath},
    {"CPEProxy", &DeviceProfile::CPEProxy},
    {"CPEAddress", &DeviceProfile::CPEAddress},
    {"CPEUsername", &DeviceProfile::CPEUsername},
    {"CPEPassword", &DeviceProfile::CPEPassword},
}};

}  // namespace halyard
