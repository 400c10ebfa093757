#pragma once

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

inline constexpr const char* kExtractFromUrl = "Extract From URL";
inline constexpr const char* kAutoSize = "Auto";

struct DownloadSettings {
    std::string commandKey;
    std::string fileType = "1 Firmware Upgrade Image";
    std::string url = "http://";
    std::string targetName = kExtractFromUrl;  // exactly this text leaves the element out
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
