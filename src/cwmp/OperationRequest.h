#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halyard {

// One value of a SetParameterValues: full name, xsi:type, value.
struct ParameterSetting {
    std::string name;
    std::string type;
    std::string value;
    bool operator==(const ParameterSetting&) const = default;
};

// One entry of a SetParameterAttributes. Notification: 0 off, 1 passive, 2
// active; -1 leaves it as it is. The access list is changed only when
// changeAccessList is set ("Subscriber", or none at all).
struct AttributeChange {
    std::string name;  // a full name, or a partial path ending in "."
    int notification = -1;
    bool changeAccessList = false;
    std::vector<std::string> accessList = {};
    bool operator==(const AttributeChange&) const = default;
};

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
    // A statistics view, the ping, the traceroute or a default category: written for TR-098,
    // sent in the device's own data model. Typed paths and the operator's own
    // categories are sent as they are.
    bool builtIn = false;
    // Several values in one SetParameterValues, which the device applies all
    // or none; one value alone goes in setName, setType and setValue.
    std::vector<ParameterSetting> setValues;
    std::string addObjectPath;     // AddObject of this object ("...PortMapping.")
    std::string deleteObjectPath;  // DeleteObject of this instance ("...PortMapping.3.")
    // GetParameterAttributes of this name or partial path; with parameterPath
    // set too, asked for after the values (a read with attributes).
    std::string attributesPath;
    std::vector<AttributeChange> setAttributes;  // one SetParameterAttributes
    std::int32_t getRpcMethods = 0;
    std::string scheduleInformDelay;  // DelaySeconds of a ScheduleInform, decimal
    std::string traceRouteRequest;    // whole cwmp:SetParameterValues element, already escaped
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
inline constexpr const char* kSetParameters = "Wait while setting CPE parameters...";
inline constexpr const char* kAddObject = "Wait while adding an object instance...";
inline constexpr const char* kDeleteObject = "Wait while deleting an object instance...";
inline constexpr const char* kReadAttributes = "Wait while retrieving CPE parameter attributes...";
inline constexpr const char* kSetAttributes = "Wait while setting CPE parameter attributes...";
inline constexpr const char* kRpcMethods = "Wait while retrieving CPE supported methods...";
inline constexpr const char* kScheduleInform = "Wait while scheduling a CPE inform...";
inline constexpr const char* kTraceRoute = "Wait while setting CPE traceroute...";
}  // namespace captions

}  // namespace halyard
