#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cwmp/OperationRequest.h"
#include "store/Category.h"

namespace halyard {

// What each operation asks of a session. Shared by the desktop program and
// halyard-cli, so both send exactly the same RPCs. Texts that go into an RPC
// element are XML-escaped here.

// Reads a whole branch: the path with one "." added, sent as it is.
OperationRequest MakeCategoryRequest(const std::string& path);
// The same for a category of the operations tree: one of the defaults, as it
// was first stored, is read in the device's own data model.
OperationRequest MakeCategoryRequest(const Category& category);

// The paths and filters are TR-098's; a TR-181 device is read in its own
// (cwmp/Tr181Mapping).
struct StatisticsView {
    const char* name;  // tree text, e.g. "Hosts Statistics"
    const char* key;   // halyard-cli word, e.g. "hosts"
    const char* path;
    const char* filter;
};
const std::vector<StatisticsView>& StatisticsViews();
// By tree text or halyard-cli word; nullopt for anything else.
std::optional<OperationRequest> MakeStatisticsRequest(std::string_view nameOrKey);

OperationRequest MakeSetRequest(const std::string& name, const std::string& type,
                                const std::string& value);
// Several values in one SetParameterValues, applied all or none by the
// device; a single one is sent exactly as MakeSetRequest sends it.
OperationRequest MakeSetValuesRequest(const std::vector<ParameterSetting>& settings);

// An object path ends with "." ("...WANIPConnection.1.PortMapping."); an
// instance path is an object path whose last part is a number ("...PortMapping.3.").
bool IsObjectPath(std::string_view path);
bool IsInstancePath(std::string_view path);
OperationRequest MakeAddObjectRequest(const std::string& objectPath);
OperationRequest MakeDeleteObjectRequest(const std::string& instancePath);

// The notification level and access list of a name or of every parameter
// below a partial path, as rows (ResultRow::notification, accessList).
OperationRequest MakeGetAttributesRequest(const std::string& path);
// A read of a branch (as MakeCategoryRequest, the path taken as given) that
// also fills in each row's attributes.
OperationRequest MakeReadWithAttributesRequest(const std::string& path);
// The same for a category of the operations tree, read in the device's own
// data model as MakeCategoryRequest(const Category&) reads it.
OperationRequest MakeReadWithAttributesRequest(const Category& category);
OperationRequest MakeSetAttributesRequest(const std::vector<AttributeChange>& changes);

// The methods the device supports, one row each.
OperationRequest MakeRpcMethodsRequest();
OperationRequest MakeScheduleInformRequest(std::uint32_t delaySeconds);

OperationRequest MakeFactoryResetRequest();
OperationRequest MakeRebootRequest();

struct PingSettings {
    std::string host;
    std::string repetitions = "4";
    std::string timeout = "4000";  // milliseconds
    std::string size = "32";       // bytes
};
std::string BuildPingElement(const PingSettings& settings);
OperationRequest MakePingRequest(const PingSettings& settings);

struct TraceRouteSettings {
    std::string host;
    std::string tries = "3";
    std::string timeout = "5000";  // milliseconds
    std::string size = "38";       // bytes
    std::string maxHops = "30";
    std::string root = "InternetGatewayDevice.";  // the data model's root object
};
std::string BuildTraceRouteElement(const TraceRouteSettings& settings);
// The hops come back as rows under the object's RouteHops table, read once
// the device reports the diagnostic complete (a later session). With the
// TR-098 root (the default) the request follows a TR-181 device to
// Device.IP.Diagnostics.TraceRoute., as the ping does.
OperationRequest MakeTraceRouteRequest(const TraceRouteSettings& settings);

inline constexpr const char* kExtractFromUrl = "Extract From URL";
inline constexpr const char* kAutoSize = "Auto";

struct DownloadSettings {
    std::string commandKey;
    std::string fileType = "1 Firmware Upgrade Image";
    std::string url = "http://";
    std::string targetName = kExtractFromUrl;  // exactly this text is sent empty
    std::string username;
    std::string password;
    std::string size = kAutoSize;  // exactly "Auto" is sent as 0
    std::string delay = "0";
};
const std::vector<std::string>& DownloadFileTypes();
std::string BuildDownloadElement(const DownloadSettings& settings);
OperationRequest MakeDownloadRequest(const DownloadSettings& settings);

struct UploadSettings {
    std::string commandKey;
    std::string fileType = "1 Vendor Configuration File";
    std::string instance;  // sent only for the types that take one, and only when not empty
    std::string url = "http://";
    std::string username;
    std::string password;
    std::string delay = "0";
};
const std::vector<std::string>& UploadFileTypes();
// Types 3 and 4 name an instance of the configuration or log file object.
bool UploadTypeTakesInstance(const std::string& fileType);
std::string BuildUploadElement(const UploadSettings& settings, bool instanceEnabled);
OperationRequest MakeUploadRequest(const UploadSettings& settings, bool instanceEnabled);

// A fresh CommandKey: a millisecond counter that grows while the program
// runs, as unsigned 32-bit decimal.
std::string NextCommandKey();

}  // namespace halyard
