#pragma once

#include <cstdint>
#include <string>

namespace halyard {

// What one operation hands to a session run. A request carries exactly one
// operation: the fields of the others stay empty or 0.
struct OperationRequest {
    std::string caption;        // wait dialog line once the device accepted; never sent
    std::string parameterPath;  // partial path read with GetParameterNames + GetParameterValues
    std::string resultFilter;   // "|"-separated name pieces; empty keeps every name
    std::string setName;
    std::string setType;
    std::string setValue;
    std::string pingRequest;      // whole cwmp:SetParameterValues element, already escaped
    std::string downloadRequest;  // whole cwmp:Download element, already escaped
    std::string uploadRequest;    // whole cwmp:Upload element, already escaped
    std::int32_t factoryReset = 0;
    std::int32_t reboot = 0;
    // A statistics view, the ping or a default category: written for TR-098,
    // sent in the device's own data model. Typed paths and the operator's own
    // categories are sent as they are.
    bool builtIn = false;
};

namespace captions {
inline constexpr const char* kReadParameters = "Wait while retrieving CPE Parameters...";
inline constexpr const char* kStatistics = "Wait while collecting CPE statistics...";
inline constexpr const char* kSetParameter = "Wait while setting CPE parameter...";
inline constexpr const char* kPing = "Wait while setting CPE ping...";
inline constexpr const char* kDownload = "Wait while performing CPE download...";
inline constexpr const char* kUpload = "Wait while performing CPE upload...";
inline constexpr const char* kFactoryReset = "Wait while performing CPE factory reset...";
inline constexpr const char* kReboot = "Wait while performing CPE reboot...";
}  // namespace captions

}  // namespace halyard
