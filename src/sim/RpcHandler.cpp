/*
 * Answers one CWMP request taken from an ACS message, and reads ACS replies to GetRPCMethods or
 * faults. AnswerAcsRequest parses the SOAP envelope, takes the header ID for the reply, and passes
 * the first Body element to a Responder. The Responder dispatches on the method's local name and
 * applies options that force faults or hide methods. It reads or changes the RpcContext's model
 * and records deferred work in context.after, such as a reboot, transfers, diagnostics or a
 * scheduled inform. Requests that change values or attributes check every item before writing any,
 * so a faulted request leaves the model unchanged.
 */
#include "sim/RpcHandler.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <set>
#include <vector>

#include "sim/FileTransfer.h"
#include "sim/PingSimulation.h"
#include "sim/SoapEnvelope.h"
#include "sim/TimeText.h"
#include "sim/TraceRouteSimulation.h"

namespace halyard {

namespace {

// Keeps a value made only of blanks: without it a Value of " " reads as "".
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// Drops any namespace prefix, so "cwmp:Inform" and "Inform" compare equal; a name without a colon
// is returned whole.
std::string_view LocalName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns the first element child with that local name, or pugixml's empty node. Calls on an empty
// node yield empty results, so lookups chain without null checks.
pugi::xml_node Child(const pugi::xml_node& parent, std::string_view localName) {
    for (pugi::xml_node child : parent.children()) {
        if (child.type() == pugi::node_element && LocalName(child) == localName) return child;
    }
    return {};
}

// A missing child reads as "", just like an empty one.
std::string ChildText(const pugi::xml_node& parent, std::string_view localName) {
    return Child(parent, localName).text().get();
}

pugi::xml_node FirstElement(const pugi::xml_node& parent) {
    for (pugi::xml_node child : parent.children()) {
        if (child.type() == pugi::node_element) return child;
    }
    return {};
}

// Only "1"/"true" and "0"/"false" are accepted; anything else, including "", fails and leaves
// *value unchanged.
bool ReadBoolean(const std::string& text, bool* value) {
    if (text == "1" || text == "true") return (*value = true), true;
    if (text == "0" || text == "false") return (*value = false), true;
    return false;
}

// Any text that is not wholly an unsigned number gives 0, including "", "-5" and values that
// overflow. Larger values are capped, e.g. "7200" gives 3600.
unsigned ReadDelay(const std::string& text) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return std::min(value, 3600u);
}

// Answers one request; holds the reply envelope while it is built.
class Responder {
  public:
    // The reply repeats the request's cwmp ID unless noCwmpId is set.
    Responder(RpcContext& context, std::string_view id)
        : context_(context),
          reply_(CwmpNamesOf(context.options),
                 context.options.noCwmpId ? std::nullopt : std::optional<std::string_view>(id)) {}

    // A method listed in faultRpcs gets 9002 before the unsupported check, so a name in both lists
    // gets 9002. A name matching no handler gets 9000.
    std::string answer(const pugi::xml_node& request) {
        std::string_view method = LocalName(request);
        const auto& faulted = context_.options.faultRpcs;
        if (std::find(faulted.begin(), faulted.end(), method) != faulted.end()) return fault(9002);
        if (!isSupported(method)) return fault(9000);
        if (method == "GetRPCMethods") return getRpcMethods();
        if (method == "GetParameterNames") return getParameterNames(request);
        if (method == "GetParameterValues") return getParameterValues(request);
        if (method == "SetParameterValues") return setParameterValues(request);
        if (method == "Download" || method == "Upload")
            return transfer(request, method == "Upload");
        if (method == "Reboot") return reboot(request);
        if (method == "FactoryReset") return factoryReset();
        if (method == "AddObject") return addObject(request);
        if (method == "DeleteObject") return deleteObject(request);
        if (method == "GetParameterAttributes") return getParameterAttributes(request);
        if (method == "SetParameterAttributes") return setParameterAttributes(request);
        if (method == "ScheduleInform") return scheduleInform(request);
        return fault(9000);
    }

    // Finishes the envelope as a fault with the code's standard text; `extra` carries the
    // per-parameter fault entries.
    std::string fault(int code, std::string_view extra = {}) {
        reply_.fault(code, FaultText(code), extra);
        return reply_.finish();
    }

  private:
    bool isSupported(std::string_view method) const {
        const auto& lacking = context_.options.unsupportedRpcs;
        return std::find(lacking.begin(), lacking.end(), method) == lacking.end();
    }

    // Matches the whole name exactly. A path listed there makes every handler that checks it
    // refuse with 9005, as if the path were absent.
    bool isFaultPath(const std::string& name) const {
        const auto& paths = context_.options.faultPaths;
        return std::find(paths.begin(), paths.end(), name) != paths.end();
    }

    // Lists the built-in methods in their fixed order, leaving out any named in unsupportedRpcs.
    std::string getRpcMethods() {
        reply_.openMethod("GetRPCMethodsResponse");
        std::vector<std::string> methods;
        for (const auto& method : SupportedRpcMethods()) {
            if (isSupported(method)) methods.push_back(method);
        }
        reply_.openArray("MethodList", "xsd:string", methods.size());
        for (const auto& method : methods) reply_.element("string", method);
        reply_.close("MethodList");
        reply_.closeMethod("GetRPCMethodsResponse");
        return reply_.finish();
    }

    std::string getParameterNames(const pugi::xml_node& request) {
        std::string path = ChildText(request, "ParameterPath");
        bool nextLevel = false;
        // NextLevel must be a boolean text; a missing element reads as "" and gives 9003.
        if (!ReadBoolean(ChildText(request, "NextLevel"), &nextLevel)) return fault(9003);
        if (isFaultPath(path)) return fault(9005);
        // An empty path means the whole model, so it is not looked up.
        const ModelEntry* self = path.empty() ? nullptr : context_.model.find(path);
        if (!path.empty() && !self) return fault(9005);
        // Asking for the next level below a plain parameter is invalid; with NextLevel false, a
        // parameter path lists just itself.
        if (self && !self->object && nextLevel) return fault(9003);
        std::vector<const ModelEntry*> found;
        context_.model.collectNames(path, nextLevel, found);
        // Reserves a rough per-entry size to limit regrowth of the reply buffer.
        reply_.raw().reserve(found.size() * 120);
        reply_.openMethod("GetParameterNamesResponse");
        reply_.openArray("ParameterList", reply_.prefix() + ":ParameterInfoStruct", found.size());
        for (const ModelEntry* entry : found) {
            reply_.open("ParameterInfoStruct");
            reply_.element("Name", entry->name);
            // writableAsText switches Writable between "true"/"false" and "1"/"0".
            if (context_.options.writableAsText) {
                reply_.element("Writable", entry->writable ? "true" : "false");
            } else {
                reply_.element("Writable", entry->writable ? "1" : "0");
            }
            reply_.close("ParameterInfoStruct");
        }
        reply_.close("ParameterList");
        reply_.closeMethod("GetParameterNamesResponse");
        return reply_.finish();
    }

    std::string getParameterValues(const pugi::xml_node& request) {
        pugi::xml_node names = Child(request, "ParameterNames");
        if (!names) return fault(9003);
        std::vector<const ModelEntry*> found;
        for (pugi::xml_node name : names.children()) {
            if (name.type() != pugi::node_element) continue;
            std::string text = name.text().get();
            // A device that reads single parameters only refuses "" and "X.", which name subtrees.
            bool partial = text.empty() || text.ends_with('.');
            if (partial && context_.options.valuesByNameOnly) return fault(9005);
            // Each name appends its matches to `found` in request order. One bad name faults the
            // whole request, so no partial list is returned.
            if (isFaultPath(text) || !context_.model.collectValues(text, found)) {
                return fault(9005);
            }
        }
        reply_.raw().reserve(found.size() * 160);
        reply_.openMethod("GetParameterValuesResponse");
        reply_.openArray("ParameterList", reply_.prefix() + ":ParameterValueStruct", found.size());
        for (const ModelEntry* entry : found) {
            reply_.open("ParameterValueStruct");
            reply_.element("Name", entry->name);
            reply_.typedValue(entry->type, ReportedValue(*entry));
            reply_.close("ParameterValueStruct");
        }
        reply_.close("ParameterList");
        reply_.closeMethod("GetParameterValuesResponse");
        return reply_.finish();
    }

    // 0 when `value` may be written to `name`, else the fault code.
    int checkSet(const std::string& name, const std::string& value) const {
        // Checks run in order: a bad path, an object, read-only, a bad type, then the
        // diagnostic-specific rules. The first failing check decides the code.
        if (name.empty() || isFaultPath(name)) return 9005;
        const ModelEntry* entry = context_.model.find(name);
        if (!entry || entry->object) return 9005;
        if (!entry->writable) return 9008;
        if (!IsValidValueForType(entry->type, value)) return 9007;
        // The ping's DiagnosticsState only accepts "Requested", and a repetition count of 0 is
        // refused.
        if (IsPingParameter(name, "DiagnosticsState") && value != "Requested") return 9007;
        if (IsPingParameter(name, "NumberOfRepetitions") && value == "0") return 9007;
        return checkTraceRouteSetting(name, value);
    }

    // The ranges TR-098 and TR-181 give the traceroute's settings alike.
    static int checkTraceRouteSetting(const std::string& name, const std::string& value) {
        unsigned number = 0;
        // A failed parse leaves number at 0, which every range below rejects. Parsing stops at the
        // first non-digit.
        std::from_chars(value.data(), value.data() + value.size(), number);
        if (IsTraceRouteParameter(name, "DiagnosticsState")) return value == "Requested" ? 0 : 9007;
        // For example, NumberOfTries "4" gives 9007, while "3" passes.
        if (IsTraceRouteParameter(name, "NumberOfTries"))
            return number >= 1 && number <= 3 ? 0 : 9007;
        if (IsTraceRouteParameter(name, "MaxHopCount"))
            return number >= 1 && number <= 64 ? 0 : 9007;
        if (IsTraceRouteParameter(name, "DataBlockSize")) {
            return number >= 1 && number <= 65535 ? 0 : 9007;
        }
        if (IsTraceRouteParameter(name, "Timeout")) return number >= 1 ? 0 : 9007;
        // Any other parameter has no range check here.
        return 0;
    }

    std::string setParameterValues(const pugi::xml_node& request) {
        pugi::xml_node list = Child(request, "ParameterList");
        if (!list) return fault(9003);
        std::vector<std::pair<std::string, std::string>> changes;
        std::string faults;
        std::set<std::string> seen;
        for (pugi::xml_node item : list.children()) {
            if (item.type() != pugi::node_element) continue;
            std::string name = ChildText(item, "Name");
            std::string value = ChildText(item, "Value");
            // A name repeated in one request gets 9003 without being checked; its first occurrence
            // is checked normally.
            int code = seen.insert(name).second ? checkSet(name, value) : 9003;
            if (code != 0) {
                appendSetFault(faults, name, code);
                continue;
            }
            changes.emplace_back(std::move(name), std::move(value));
        }
        // If any item fails, nothing is written. The reply is a 9003 fault listing every failing
        // name with its own code.
        if (!faults.empty()) return fault(9003, faults);
        // Changes are applied in request order. Setting a diagnostic's DiagnosticsState only
        // raises a flag, so the run happens after the reply.
        for (const auto& [name, value] : changes) {
            context_.model.setValue(name, value);
            if (IsPingParameter(name, "DiagnosticsState")) context_.after.diagnostics = true;
            if (IsTraceRouteParameter(name, "DiagnosticsState")) context_.after.traceRoute = true;
        }
        // Written only after all changes succeed. A missing ParameterKey element stores "".
        context_.model.setValue(RootObjectOf(context_.model) + "ManagementServer.ParameterKey",
                                ChildText(request, "ParameterKey"));
        reply_.openMethod("SetParameterValuesResponse");
        reply_.element("Status", "0");
        reply_.closeMethod("SetParameterValuesResponse");
        return reply_.finish();
    }

    static void appendSetFault(std::string& out, const std::string& name, int code) {
        out += "<SetParameterValuesFault><ParameterName>";
        // Names and fault strings are XML-escaped, since the fault detail is spliced in as raw
        // text.
        AppendXmlEscaped(out, name);
        out += "</ParameterName><FaultCode>";
        out += std::to_string(code);
        out += "</FaultCode><FaultString>";
        AppendXmlEscaped(out, FaultText(code));
        out += "</FaultString></SetParameterValuesFault>";
    }

    std::string transfer(const pugi::xml_node& request, bool upload) {
        TransferJob job;
        job.upload = upload;
        job.commandKey = ChildText(request, "CommandKey");
        job.fileType = ChildText(request, "FileType");
        job.url = ChildText(request, "URL");
        job.username = ChildText(request, "Username");
        job.password = ChildText(request, "Password");
        job.targetFileName = ChildText(request, "TargetFileName");
        job.delaySeconds = ReadDelay(ChildText(request, "DelaySeconds"));
        // An unsupported URL faults before any job is queued or run.
        if (!IsSupportedTransferUrl(job.url)) return fault(9013);
        const char* method = upload ? "UploadResponse" : "DownloadResponse";
        // Without transferStatus0, the job is queued in context.after and the reply gives Status 1
        // with unknown times. With it, the transfer runs at once and reports Status 0 or the
        // transfer's fault code.
        if (!context_.options.transferStatus0) {
            context_.after.transfers.push_back(std::move(job));
            return transferReply(method, "1", kUnknownTime, kUnknownTime);
        }
        TransferResult result = context_.transferNow(job);
        if (result.faultCode != 0) return fault(result.faultCode);
        return transferReply(method, "0", result.startTime, result.completeTime);
    }

    std::string transferReply(const char* method, const char* status, const std::string& start,
                              const std::string& complete) {
        reply_.openMethod(method);
        reply_.element("Status", status);
        reply_.element("StartTime", start);
        reply_.element("CompleteTime", complete);
        reply_.closeMethod(method);
        return reply_.finish();
    }

    std::string reboot(const pugi::xml_node& request) {
        // The reboot only sets a flag; the reply goes out first.
        context_.after.reboot = true;
        context_.after.rebootCommandKey = ChildText(request, "CommandKey");
        reply_.openMethod("RebootResponse");
        reply_.closeMethod("RebootResponse");
        return reply_.finish();
    }

    std::string factoryReset() {
        context_.after.factoryReset = true;
        reply_.openMethod("FactoryResetResponse");
        reply_.closeMethod("FactoryResetResponse");
        return reply_.finish();
    }

    std::string objectReply(const char* method, const char* instance = nullptr) {
        reply_.openMethod(method);
        if (instance) reply_.element("InstanceNumber", instance);
        reply_.element("Status", "0");
        reply_.closeMethod(method);
        return reply_.finish();
    }

    std::string addObject(const pugi::xml_node& request) {
        const std::string path = ChildText(request, "ObjectName");
        // The name must end with '.' and be an existing object, otherwise 9005. An object that is
        // not a multi-instance table gives 9003.
        const ModelEntry* entry = path.ends_with('.') ? context_.model.find(path) : nullptr;
        if (!entry || !entry->object || isFaultPath(path)) return fault(9005);
        if (!context_.model.isTable(path)) return fault(9003);
        const std::uint32_t number = context_.model.addInstance(path);
        setParameterKey(request);
        return objectReply("AddObjectResponse", std::to_string(number).c_str());
    }

    std::string deleteObject(const pugi::xml_node& request) {
        const std::string path = ChildText(request, "ObjectName");
        // Only an existing instance path can be removed; any other path gives 9005.
        if (!context_.model.isInstance(path) || isFaultPath(path)) return fault(9005);
        context_.model.removeObject(path);
        setParameterKey(request);
        return objectReply("DeleteObjectResponse");
    }

    // Called only after AddObject or DeleteObject has succeeded, mirroring SetParameterValues.
    void setParameterKey(const pugi::xml_node& request) {
        context_.model.setValue(RootObjectOf(context_.model) + "ManagementServer.ParameterKey",
                                ChildText(request, "ParameterKey"));
    }

    std::string getParameterAttributes(const pugi::xml_node& request) {
        pugi::xml_node names = Child(request, "ParameterNames");
        if (!names) return fault(9003);
        std::vector<const ModelEntry*> found;
        for (pugi::xml_node name : names.children()) {
            if (name.type() != pugi::node_element) continue;
            std::string text = name.text().get();
            if (isFaultPath(text) || !context_.model.collectValues(text, found)) {
                return fault(9005);
            }
        }
        reply_.openMethod("GetParameterAttributesResponse");
        reply_.openArray("ParameterList", reply_.prefix() + ":ParameterAttributeStruct",
                         found.size());
        for (const ModelEntry* entry : found) {
            reply_.open("ParameterAttributeStruct");
            reply_.element("Name", entry->name);
            // The level is reported as its digit, 0 to 2.
            reply_.element("Notification", std::to_string(entry->notification));
            reply_.openArray("AccessList", "xsd:string", entry->accessList.size());
            for (const std::string& who : entry->accessList) reply_.element("string", who);
            reply_.close("AccessList");
            reply_.close("ParameterAttributeStruct");
        }
        reply_.close("ParameterList");
        reply_.closeMethod("GetParameterAttributesResponse");
        return reply_.finish();
    }

    // One SetParameterAttributesStruct, read and checked; nothing is changed
    // until every struct of the request has passed.
    struct AttributeSet {
        // Every parameter the struct's name expands to, a single one or a whole subtree.
        std::vector<const ModelEntry*> entries;
        // Left empty when the matching Change flag is false, so that attribute keeps its value.
        std::optional<int> notification;
        std::optional<std::vector<std::string>> accessList;
    };

    int readAttributeSet(const pugi::xml_node& item, AttributeSet& set) const {
        const std::string name = ChildText(item, "Name");
        // A partial path ending in '.' expands to every parameter below it.
        if (isFaultPath(name) || !context_.model.collectValues(name, set.entries)) return 9005;
        bool change = false;
        if (!ReadBoolean(ChildText(item, "NotificationChange"), &change)) return 9003;
        if (change) {
            const std::string level = ChildText(item, "Notification");
            if (level != "0" && level != "1" && level != "2") return 9003;
            // Only "0", "1" or "2" get here, so the first character's offset from '0' is the
            // level.
            set.notification = level[0] - '0';
        }
        // `change` is reused; a successful ReadBoolean overwrites it.
        if (!ReadBoolean(ChildText(item, "AccessListChange"), &change)) return 9003;
        if (change) {
            // Emplaced before reading, so AccessListChange with no entries clears the list.
            set.accessList.emplace();
            for (pugi::xml_node entry : Child(item, "AccessList").children()) {
                if (entry.type() != pugi::node_element) continue;
                // "Subscriber" is the only access entry accepted; any other text gives 9003.
                if (std::string(entry.text().get()) != "Subscriber") return 9003;
                set.accessList->push_back("Subscriber");
            }
        }
        return 0;
    }

    std::string setParameterAttributes(const pugi::xml_node& request) {
        pugi::xml_node list = Child(request, "ParameterList");
        if (!list) return fault(9003);
        std::vector<AttributeSet> sets;
        for (pugi::xml_node item : list.children()) {
            if (item.type() != pugi::node_element) continue;
            AttributeSet& set = sets.emplace_back();
            // The first failing struct faults the whole request before anything is applied.
            if (const int code = readAttributeSet(item, set); code != 0) return fault(code);
        }
        for (const AttributeSet& set : sets) {
            for (const ModelEntry* found : set.entries) {
                // Looked up again by name to get a writable entry, since collectValues gives const
                // pointers.
                ModelEntry* entry = context_.model.find(found->name);
                if (set.notification) entry->notification = *set.notification;
                if (set.accessList) entry->accessList = *set.accessList;
            }
        }
        reply_.openMethod("SetParameterAttributesResponse");
        reply_.closeMethod("SetParameterAttributesResponse");
        return reply_.finish();
    }

    std::string scheduleInform(const pugi::xml_node& request) {
        const std::string delay = ChildText(request, "DelaySeconds");
        unsigned seconds = 0;
        const auto [end, error] =
            std::from_chars(delay.data(), delay.data() + delay.size(), seconds);
        // An empty value, non-digits or trailing text give 9003. Unlike ReadDelay, there is no
        // cap.
        if (delay.empty() || error != std::errc() || end != delay.data() + delay.size()) {
            return fault(9003);
        }
        context_.after.scheduleInform = true;
        context_.after.scheduleDelaySeconds = seconds;
        context_.after.scheduleCommandKey = ChildText(request, "CommandKey");
        reply_.openMethod("ScheduleInformResponse");
        reply_.closeMethod("ScheduleInformResponse");
        return reply_.finish();
    }

    RpcContext& context_;
    SoapEnvelope reply_;
};

}  // namespace

std::optional<std::string> AnswerAcsRequest(std::string_view body, RpcContext& context,
                                            std::string* why) {
    // Returns no SOAP reply at all and stores the reason in *why when a pointer is given.
    auto refuse = [&](const char* reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    pugi::xml_document document;
    // kParseOptions keeps whitespace-only values such as a Value of " ".
    pugi::xml_parse_result parsed = document.load_buffer(body.data(), body.size(), kParseOptions);
    if (!parsed) return refuse("the ACS message is not well-formed XML");
    pugi::xml_node envelope = FirstElement(document);
    if (LocalName(envelope) != "Envelope") return refuse("the ACS message is not a SOAP envelope");
    // A missing Header yields an empty ID through pugixml's empty-node chaining.
    std::string id = ChildText(Child(envelope, "Header"), "ID");
    pugi::xml_node soapBody = Child(envelope, "Body");
    Responder responder(context, id);
    // A well-formed envelope with no Body, or an empty Body, is answered with a 9003 fault instead
    // of being refused.
    if (!soapBody) return responder.fault(9003);
    pugi::xml_node request = FirstElement(soapBody);
    if (!request) return responder.fault(9003);
    return responder.answer(request);
}

}  // namespace halyard

namespace halyard {

const std::vector<std::string>& SupportedRpcMethods() {
    // This order is the order in which GetRPCMethods lists the methods.
    static const std::vector<std::string> methods = {"GetRPCMethods",
                                                     "GetParameterNames",
                                                     "GetParameterValues",
                                                     "SetParameterValues",
                                                     "Download",
                                                     "Upload",
                                                     "Reboot",
                                                     "FactoryReset",
                                                     "AddObject",
                                                     "DeleteObject",
                                                     "GetParameterAttributes",
                                                     "SetParameterAttributes",
                                                     "ScheduleInform"};
    return methods;
}

// Returns "" when the text is not XML or not an envelope. An envelope whose Body has no element
// also gives "".
std::string AcsMessageMethod(std::string_view body) {
    pugi::xml_document document;
    // Uses pugixml's default parse options, which is enough for reading a method name.
    if (!document.load_buffer(body.data(), body.size())) return {};
    pugi::xml_node envelope = FirstElement(document);
    if (LocalName(envelope) != "Envelope") return {};
    return std::string(LocalName(FirstElement(Child(envelope, "Body"))));
}

std::optional<AcsMethodsReply> ReadAcsMethodsReply(std::string_view body) {
    pugi::xml_document document;
    if (!document.load_buffer(body.data(), body.size())) return std::nullopt;
    pugi::xml_node envelope = FirstElement(document);
    if (LocalName(envelope) != "Envelope") return std::nullopt;
    // For an envelope without a Body, this is an empty node, so neither branch below matches.
    pugi::xml_node answer = FirstElement(Child(envelope, "Body"));
    AcsMethodsReply reply;
    if (LocalName(answer) == "GetRPCMethodsResponse") {
        for (pugi::xml_node item : Child(answer, "MethodList").children()) {
            if (item.type() == pugi::node_element) reply.methods.push_back(item.text().get());
        }
        return reply;
    }
    if (LocalName(answer) == "Fault") {
        // The CWMP fault detail is preferred. An empty code or string falls back to the SOAP
        // faultcode and faultstring.
        pugi::xml_node detail = Child(Child(answer, "detail"), "Fault");
        reply.faultCode = ChildText(detail, "FaultCode");
        reply.faultString = ChildText(detail, "FaultString");
        if (reply.faultCode.empty()) reply.faultCode = ChildText(answer, "faultcode");
        if (reply.faultString.empty()) reply.faultString = ChildText(answer, "faultstring");
        reply.fault = true;
        return reply;
    }
    // Any other response gives nothing.
    return std::nullopt;
}

}  // namespace halyard
