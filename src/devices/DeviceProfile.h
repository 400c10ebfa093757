#pragma once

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

}  // namespace halyard
