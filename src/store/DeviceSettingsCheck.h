#pragma once

#include <optional>
#include <string>

#include "store/DeviceProfile.h"

namespace halyard {

// The text settings of a device that a run uses as they are: the listener's
// path, the connection request's address, proxy, path and credentials.
enum class DeviceSetting {
    AcsPath,
    AcsUsername,
    AcsPassword,
    CpePath,
    CpeAddress,
    CpeProxy,
    CpeUsername,
    CpePassword,
};

struct DeviceSettingProblem {
    DeviceSetting setting;
    std::string message;  // names the setting: "Invalid CPE address (...)."
};

// Why a setting's text cannot work, or empty when it can. One rule for every
// place a setting is typed (halyard-cli, the devices dialog) and for a run,
// which meets what an older version stored.
std::string DeviceSettingProblemText(DeviceSetting setting, const std::string& text);

// The first setting of the profile that cannot work, in the order above.
std::optional<DeviceSettingProblem> FindDeviceSettingProblem(const DeviceProfile& profile);

}  // namespace halyard
