/*
 * Builds the OperationRequest for each kind of operation the programs offer. Each maker sets the
 * caption and the field its operation reads, leaving the rest at their defaults. The ping, trace
 * route, download and upload makers also render the CWMP element that is sent, escaping
 * user-supplied text with XmlEscape. builtIn is set for default categories, statistics views,
 * ping, and a trace route not rooted in TR-181.
 */
#include "session/OperationRequests.h"

#include <cstdint>
#include <ctime>

#include "cwmp/DataModelRoot.h"
#include "cwmp/TraceRoutePaths.h"
#include "util/XmlEscape.h"

namespace halyard {

namespace {

// Wraps escaped text in an element; for example Element("URL", "a&b") gives <URL>a&amp;b</URL>.
std::string Element(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + XmlEscape(text) + "</" + name + ">";
}

// Only the value is escaped; the name suffix and xsi type are literals from BuildPingElement.
std::string PingStruct(const char* name, const char* type, const std::string& value) {
    return std::string("<ParameterValueStruct><Name>InternetGatewayDevice.IPPingDiagnostics.") +
           name + "</Name><Value xsi:type=\"" + type + "\">" + XmlEscape(value) +
           "</Value></ParameterValueStruct>";
}

}  // namespace

OperationRequest MakeCategoryRequest(const std::string& path) {
    OperationRequest request;
    request.caption = captions::kReadParameters;
    // A category path is held without its trailing dot, and one is added so the request names the
    // object; "InternetGatewayDevice.LANDevice" becomes "InternetGatewayDevice.LANDevice.".
    request.parameterPath = path + ".";
    return request;
}

OperationRequest MakeCategoryRequest(const Category& category) {
    OperationRequest request = MakeCategoryRequest(category.path);
    request.builtIn = IsDefaultCategory(category);
    return request;
}

const std::vector<StatisticsView>& StatisticsViews() {
    // Each view is a display name, a short key, the object read, and a filter of alternatives
    // separated by |, passed on as resultFilter. The list is built once, on first call.
    static const std::vector<StatisticsView> views = {
        {"Hosts Statistics", "hosts", "InternetGatewayDevice.LANDevice.1.Hosts.",
         ".IPAddress|.MACAddress|.HostName"},
        {"Ethernet Statistics", "ethernet",
         "InternetGatewayDevice.LANDevice.1.LANEthernetInterfaceConfig.",
         ".Status|.Bytes|.Packets"},
        {"WLAN Statistics", "wlan", "InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.",
         ".Total|.AssociatedDeviceMACAddress"},
        {"WAN Statistics", "wan", "InternetGatewayDevice.WANDevice.1.WANCommonInterfaceConfig.",
         ".WANAccess|.LAYER|.Physical|.Total"},
        {"DSL Statistics", "dsl", "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.",
         ".Status|.Modulation|.Line|.Total.Interleave|.Upstream|.Downstream"},
    };
    return views;
}

std::optional<OperationRequest> MakeStatisticsRequest(std::string_view nameOrKey) {
    for (const auto& view : StatisticsViews()) {
        // Matches the display name or the key exactly, for example "WAN Statistics" or "wan"; any
        // other text gives nullopt.
        if (nameOrKey != view.name && nameOrKey != view.key) continue;
        OperationRequest request;
        request.caption = captions::kStatistics;
        request.parameterPath = view.path;
        request.resultFilter = view.filter;
        request.builtIn = true;
        return request;
    }
    return std::nullopt;
}

OperationRequest MakeSetRequest(const std::string& name, const std::string& type,
                                const std::string& value) {
    OperationRequest request;
    request.caption = captions::kSetParameter;
    request.setName = name;
    request.setType = type;
    request.setValue = value;
    return request;
}

OperationRequest MakeSetValuesRequest(const std::vector<ParameterSetting>& settings) {
    // A single setting becomes a plain set request with setName, setType and setValue. Two or more
    // settings, or none, go into setValues under the plural caption.
    if (settings.size() == 1) {
        const ParameterSetting& only = settings.front();
        return MakeSetRequest(only.name, only.type, only.value);
    }
    OperationRequest request;
    request.caption = captions::kSetParameters;
    request.setValues = settings;
    return request;
}

// Object paths end with a dot; "." alone is not one.
bool IsObjectPath(std::string_view path) { return path.size() > 1 && path.back() == '.'; }

// An instance path is an object path whose last segment is all digits. "Device.Hosts.Host.3." is
// one; "Device.Hosts." is not, and neither is "3.", which has no dot before the number.
bool IsInstancePath(std::string_view path) {
    if (!IsObjectPath(path)) return false;
    path.remove_suffix(1);
    const std::size_t dot = path.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? path : path.substr(dot + 1);
    return dot != std::string_view::npos && !last.empty() &&
           last.find_first_not_of("0123456789") == std::string_view::npos;
}

OperationRequest MakeAddObjectRequest(const std::string& objectPath) {
    OperationRequest request;
    request.caption = captions::kAddObject;
    request.addObjectPath = objectPath;
    return request;
}

OperationRequest MakeDeleteObjectRequest(const std::string& instancePath) {
    OperationRequest request;
    request.caption = captions::kDeleteObject;
    request.deleteObjectPath = instancePath;
    return request;
}

OperationRequest MakeGetAttributesRequest(const std::string& path) {
    OperationRequest request;
    request.caption = captions::kReadAttributes;
    request.attributesPath = path;
    return request;
}

OperationRequest MakeReadWithAttributesRequest(const std::string& path) {
    OperationRequest request;
    request.caption = captions::kReadParameters;
    request.parameterPath = path;
    // Both paths name the same object, so the run reads values and attributes together, and
    // KeptOperationName calls it "read with attributes".
    request.attributesPath = path;
    return request;
}

OperationRequest MakeReadWithAttributesRequest(const Category& category) {
    // The trailing dot is added here, as MakeCategoryRequest does.
    OperationRequest request = MakeReadWithAttributesRequest(category.path + ".");
    request.builtIn = IsDefaultCategory(category);
    return request;
}

OperationRequest MakeSetAttributesRequest(const std::vector<AttributeChange>& changes) {
    OperationRequest request;
    request.caption = captions::kSetAttributes;
    request.setAttributes = changes;
    return request;
}

OperationRequest MakeRpcMethodsRequest() {
    OperationRequest request;
    request.caption = captions::kRpcMethods;
    request.getRpcMethods = 1;
    return request;
}

OperationRequest MakeScheduleInformRequest(std::uint32_t delaySeconds) {
    OperationRequest request;
    request.caption = captions::kScheduleInform;
    // The delay is carried as decimal text; 30 becomes "30".
    request.scheduleInformDelay = std::to_string(delaySeconds);
    return request;
}

std::string BuildTraceRouteElement(const TraceRouteSettings& s) {
    // The object name comes from the chosen root; both it and each value are escaped.
    const std::string object = TraceRouteObject(s.root);
    const auto setting = [&object](const char* name, const char* type, const std::string& value) {
        return "<ParameterValueStruct><Name>" + XmlEscape(object) + name +
               "</Name><Value xsi:type=\"" + type + "\">" + XmlEscape(value) +
               "</Value></ParameterValueStruct>";
    };
    // The arrayType count [6] must match the six ParameterValueStruct entries that follow, with
    // DiagnosticsState first.
    return "<cwmp:SetParameterValues>"
           "<ParameterList SOAP-ENC:arrayType=\"cwmp:ParameterValueStruct[6]\">" +
           setting("DiagnosticsState", "xsd:string", "Requested") +
           setting("Host", "xsd:string", s.host) +
           setting("NumberOfTries", "xsd:unsignedInt", s.tries) +
           setting("Timeout", "xsd:unsignedInt", s.timeout) +
           setting("DataBlockSize", "xsd:unsignedInt", s.size) +
           setting("MaxHopCount", "xsd:unsignedInt", s.maxHops) +
           "</ParameterList>"
           "<ParameterKey>null</ParameterKey>"
           "</cwmp:SetParameterValues>";
}

OperationRequest MakeTraceRouteRequest(const TraceRouteSettings& settings) {
    OperationRequest request;
    request.caption = captions::kTraceRoute;
    request.traceRouteRequest = BuildTraceRouteElement(settings);
    // Written for TR-098, it follows the device as the ping does; one built
    // for a TR-181 root is sent as it is.
    request.builtIn = RootFromObjectName(settings.root) != DataModelRoot::Tr181;
    return request;
}

OperationRequest MakeFactoryResetRequest() {
    OperationRequest request;
    request.caption = captions::kFactoryReset;
    request.factoryReset = 1;
    return request;
}

OperationRequest MakeRebootRequest() {
    OperationRequest request;
    request.caption = captions::kReboot;
    request.reboot = 1;
    return request;
}

std::string BuildPingElement(const PingSettings& s) {
    // Always addresses InternetGatewayDevice.IPPingDiagnostics; the count [5] matches the five
    // entries written.
    return "<cwmp:SetParameterValues>"
           "<ParameterList SOAP-ENC:arrayType=\"cwmp:ParameterValueStruct[5]\">"
           "<ParameterValueStruct>"
           "<Name>InternetGatewayDevice.IPPingDiagnostics.DiagnosticsState</Name>"
           "<Value xsi:type=\"xsd:string\">Requested</Value>"
           "</ParameterValueStruct>" +
           PingStruct("Host", "xsd:string", s.host) +
           PingStruct("NumberOfRepetitions", "xsd:unsignedInt", s.repetitions) +
           PingStruct("Timeout", "xsd:unsignedInt", s.timeout) +
           PingStruct("DataBlockSize", "xsd:unsignedInt", s.size) +
           "</ParameterList>"
           "<ParameterKey>null</ParameterKey>"
           "</cwmp:SetParameterValues>";
}

OperationRequest MakePingRequest(const PingSettings& settings) {
    OperationRequest request;
    request.caption = captions::kPing;
    request.pingRequest = BuildPingElement(settings);
    request.builtIn = true;
    return request;
}

const std::vector<std::string>& DownloadFileTypes() {
    static const std::vector<std::string> types = {
        "1 Firmware Upgrade Image",
        "2 Web Content",
        "3 Vendor Configuration File",
        "4 Tone File",
        "5 Ringer File",
        "X Vendor Specific",
    };
    return types;
}

std::string BuildDownloadElement(const DownloadSettings& s) {
    std::string element = "<cwmp:Download>";
    element += Element("CommandKey", s.commandKey);
    element += Element("FileType", s.fileType);
    element += Element("URL", s.url);
    element += Element("Username", s.username);
    element += Element("Password", s.password);
    // kAutoSize writes a literal FileSize of 0; any other size text is escaped as written.
    element +=
        s.size == kAutoSize ? std::string("<FileSize>0</FileSize>") : Element("FileSize", s.size);
    // The schema requires every argument in its order; an empty TargetFileName
    // leaves the name to the device, empty URLs name no page to go to.
    element += Element("TargetFileName", s.targetName == kExtractFromUrl ? "" : s.targetName);
    element += Element("DelaySeconds", s.delay);
    element += "<SuccessURL></SuccessURL><FailureURL></FailureURL>";
    element += "</cwmp:Download>";
    return element;
}

OperationRequest MakeDownloadRequest(const DownloadSettings& settings) {
    OperationRequest request;
    request.caption = captions::kDownload;
    request.downloadRequest = BuildDownloadElement(settings);
    return request;
}

const std::vector<std::string>& UploadFileTypes() {
    static const std::vector<std::string> types = {
        "1 Vendor Configuration File",
        "2 Vendor Log File",
        "3 Vendor Configuration File",
        "4 Vendor Log File",
    };
    return types;
}

bool UploadTypeTakesInstance(const std::string& fileType) {
    // Only the third and fourth entries take an instance; the indexes follow the list order, so
    // reordering the list changes this test.
    const auto& types = UploadFileTypes();
    return fileType == types[2] || fileType == types[3];
}

std::string BuildUploadElement(const UploadSettings& s, bool instanceEnabled) {
    std::string fileType = s.fileType;
    // The instance follows a space, and only when enabled and non-empty; "3 Vendor Configuration
    // File" with instance "2" becomes "3 Vendor Configuration File 2".
    if (instanceEnabled && !s.instance.empty()) fileType += " " + s.instance;
    std::string element = "<cwmp:Upload>";
    element += Element("CommandKey", s.commandKey);
    element += Element("FileType", fileType);
    element += Element("URL", s.url);
    element += Element("Username", s.username);
    element += Element("Password", s.password);
    element += Element("DelaySeconds", s.delay);
    element += "</cwmp:Upload>";
    return element;
}

OperationRequest MakeUploadRequest(const UploadSettings& settings, bool instanceEnabled) {
    OperationRequest request;
    request.caption = captions::kUpload;
    request.uploadRequest = BuildUploadElement(settings, instanceEnabled);
    return request;
}

std::string NextCommandKey() {
    timespec now{};
    // The monotonic clock counts from an unspecified start, not from wall time.
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    // Only the low 32 bits are kept, so the key wraps after about 49.7 days of clock time;
    // 4294967396 ms gives "100".
    return std::to_string(static_cast<std::uint32_t>(ms));
}

}  // namespace halyard
