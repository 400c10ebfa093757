/*
 * Builds the SOAP envelopes that the ACS side of a CWMP session sends, and chooses the next one
 * from the session state. Every message goes through Envelope, which wraps a body in fixed
 * namespace declarations and a cwmp:ID header. Requests pass an ID constant of their own;
 * responses echo the device's cwmpId. Names, paths and values are XML-escaped before they go into
 * a body. The prebuilt ping, trace route, download and upload bodies are inserted as given.
 * ChooseMessage answers whatever the device just sent before it sends any pending request.
 */
#include "cwmp/CwmpComposer.h"

#include <algorithm>

#include "util/XmlEscape.h"

namespace halyard {

namespace cwmp {

namespace {

// Namespace URIs declared once on the Envelope opening tag; the encoding URI is used again for the
// encodingStyle attribute on Body.
constexpr const char* kSoapEncoding = "http://schemas.xmlsoap.org/soap/encoding/";
constexpr const char* kSoapEnvelope = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kXmlSchema = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kXmlSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";

// Appends the pieces in order into one string, so a whole message can be written as a single call.
std::string Join(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) text += piece;
    return text;
}

}  // namespace

// The SOAP envelope schema allows attributes of its own namespace on Body
// but not on Envelope, so the encoding style is declared on Body.
std::string EnvelopeOpeningTag() {
    // Binds the cwmp prefix to the 1-0 namespace URN; every cwmp: element in the bodies below
    // depends on this declaration.
    return Join({"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"", kSoapEnvelope, "\" xmlns:SOAP-ENC=\"",
                 kSoapEncoding, "\" xmlns:xsd=\"", kXmlSchema, "\" xmlns:xsi=\"",
                 kXmlSchemaInstance, "\" xmlns:cwmp=\"urn:dslforum-org:cwmp-1-0\">"});
}

std::string Envelope(std::string_view id, std::string_view body) {
    // The ID header is marked mustUnderstand, which under SOAP means the receiver must process it
    // or fault. The body is placed between the Body tags unchanged.
    return Join({EnvelopeOpeningTag(), "<SOAP-ENV:Header>",
                 "<cwmp:ID SOAP-ENV:mustUnderstand=\"1\">", id, "</cwmp:ID>", "</SOAP-ENV:Header>",
                 "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"", kSoapEncoding, "\">", body,
                 "</SOAP-ENV:Body>", "</SOAP-ENV:Envelope>"});
}

std::string InformResponse(std::string_view cwmpId) {
    // MaxEnvelopes 1 tells the device that this side takes one envelope per HTTP message.
    return Envelope(cwmpId,
                    "<cwmp:InformResponse><MaxEnvelopes>1</MaxEnvelopes>"
                    "</cwmp:InformResponse>");
}

std::string TransferCompleteResponse(std::string_view cwmpId) {
    // An empty response element is the whole body; only the echoed ID ties it to the device's
    // TransferComplete.
    return Envelope(cwmpId, "<cwmp:TransferCompleteResponse></cwmp:TransferCompleteResponse>");
}

std::string GetParameterNames(std::string_view parameterPath) {
    // NextLevel 0 asks for every name in the subtree below the path, not only its direct children.
    return Envelope(kGetNamesId,
                    Join({"<cwmp:GetParameterNames><ParameterPath>", XmlEscape(parameterPath),
                          "</ParameterPath><NextLevel>0</NextLevel></cwmp:GetParameterNames>"}));
}

std::string GetParameterValues(std::string_view parameterPath) {
    // Single-path form: the arrayType count of 1 matches the one string element.
    return Envelope(
        kGetValuesId,
        Join({"<cwmp:GetParameterValues>"
              "<ParameterNames SOAP-ENC:arrayType=\"xsd:string[1]\"><string>",
              XmlEscape(parameterPath), "</string></ParameterNames></cwmp:GetParameterValues>"}));
}

std::string GetParameterValuesByName(const std::vector<std::string>& names, std::size_t first,
                                     std::size_t count) {
    // Sends names[first .. first+count); the arrayType count is the same count, so it matches the
    // number of string elements. With first 200 and count 100, names 200 to 299 are sent. The
    // caller keeps first + count within names, as NextValueNameCount does.
    std::string body = "<cwmp:GetParameterValues><ParameterNames SOAP-ENC:arrayType=\"xsd:string[" +
                       std::to_string(count) + "]\">";
    for (std::size_t i = first; i < first + count; ++i) {
        body += "<string>";
        body += XmlEscape(names[i]);
        body += "</string>";
    }
    body += "</ParameterNames></cwmp:GetParameterValues>";
    return Envelope(kGetValuesId, body);
}

std::string SetParameterValues(std::string_view name, std::string_view type,
                               std::string_view value) {
    // The type goes into an attribute, so it uses XmlEscapeAttribute, while the name and value are
    // element text. ParameterKey is sent as the literal text null.
    return Envelope(kSetParameterId,
                    Join({"<cwmp:SetParameterValues>"
                          "<ParameterList SOAP-ENC:arrayType=\"cwmp:ParameterValueStruct[1]\">"
                          "<ParameterValueStruct><Name>",
                          XmlEscape(name), "</Name><Value xsi:type=\"", XmlEscapeAttribute(type),
                          "\">", XmlEscape(value),
                          "</Value></ParameterValueStruct></ParameterList>"
                          "<ParameterKey>null</ParameterKey></cwmp:SetParameterValues>"}));
}

std::string SetParameterValues(const std::vector<ParameterSetting>& settings) {
    // The arrayType count is settings.size(), with one struct per setting; an empty list gives
    // ParameterValueStruct[0] and no structs.
    std::string body =
        "<cwmp:SetParameterValues><ParameterList SOAP-ENC:arrayType=\"cwmp:ParameterValueStruct[" +
        std::to_string(settings.size()) + "]\">";
    for (const ParameterSetting& setting : settings) {
        body += Join({"<ParameterValueStruct><Name>", XmlEscape(setting.name),
                      "</Name><Value xsi:type=\"", XmlEscapeAttribute(setting.type), "\">",
                      XmlEscape(setting.value), "</Value></ParameterValueStruct>"});
    }
    body += "</ParameterList><ParameterKey>null</ParameterKey></cwmp:SetParameterValues>";
    return Envelope(kSetParameterId, body);
}

// The ping, trace route, download and upload bodies arrive already composed and are wrapped as
// they are, with no escaping here.
std::string SetPing(std::string_view pingRequest) { return Envelope(kSetPingId, pingRequest); }

std::string SetTraceRoute(std::string_view traceRouteRequest) {
    return Envelope(kSetTraceRouteId, traceRouteRequest);
}

std::string AddObject(std::string_view objectPath) {
    // AddObject and DeleteObject escape the path and send the literal text null as ParameterKey.
    return Envelope(kAddObjectId, Join({"<cwmp:AddObject><ObjectName>", XmlEscape(objectPath),
                                        "</ObjectName><ParameterKey>null</ParameterKey>"
                                        "</cwmp:AddObject>"}));
}

std::string DeleteObject(std::string_view instancePath) {
    return Envelope(kDeleteObjectId,
                    Join({"<cwmp:DeleteObject><ObjectName>", XmlEscape(instancePath),
                          "</ObjectName><ParameterKey>null</ParameterKey></cwmp:DeleteObject>"}));
}

std::string GetParameterAttributes(std::string_view path) {
    // Asks for the attributes of one path, with the same single-element string array as
    // GetParameterValues.
    return Envelope(
        kGetAttributesId,
        Join({"<cwmp:GetParameterAttributes>"
              "<ParameterNames SOAP-ENC:arrayType=\"xsd:string[1]\"><string>",
              XmlEscape(path), "</string></ParameterNames></cwmp:GetParameterAttributes>"}));
}

std::string SetParameterAttributes(const std::vector<AttributeChange>& changes) {
    std::string body =
        "<cwmp:SetParameterAttributes><ParameterList SOAP-ENC:arrayType=\""
        "cwmp:SetParameterAttributesStruct[" +
        std::to_string(changes.size()) + "]\">";
    for (const AttributeChange& change : changes) {
        // A negative notification means leave it unchanged: NotificationChange 0 and Notification
        // 0. Otherwise NotificationChange is 1 with the given level, so 2 gives 1 and 2.
        const bool notify = change.notification >= 0;
        body += Join({"<SetParameterAttributesStruct><Name>", XmlEscape(change.name),
                      "</Name><NotificationChange>", notify ? "1" : "0",
                      "</NotificationChange><Notification>",
                      std::to_string(notify ? change.notification : 0),
                      "</Notification><AccessListChange>", change.changeAccessList ? "1" : "0",
                      "</AccessListChange><AccessList SOAP-ENC:arrayType=\"xsd:string[",
                      std::to_string(change.accessList.size()), "]\">"});
        // The access list entries are written even when changeAccessList is false, and their count
        // is what the arrayType above gives.
        for (const std::string& entry : change.accessList) {
            body += Join({"<string>", XmlEscape(entry), "</string>"});
        }
        body += "</AccessList></SetParameterAttributesStruct>";
    }
    body += "</ParameterList></cwmp:SetParameterAttributes>";
    return Envelope(kSetAttributesId, body);
}

std::string GetRPCMethods() { return Envelope(kGetRpcMethodsId, "<cwmp:GetRPCMethods />"); }

// DelaySeconds is passed as text and is only escaped, not checked to be a number; the CommandKey
// is sent empty.
std::string ScheduleInform(std::string_view delaySeconds) {
    return Envelope(kScheduleInformId,
                    Join({"<cwmp:ScheduleInform><DelaySeconds>", XmlEscape(delaySeconds),
                          "</DelaySeconds><CommandKey /></cwmp:ScheduleInform>"}));
}

std::string Download(std::string_view downloadRequest) {
    return Envelope(kDownloadId, downloadRequest);
}

std::string Upload(std::string_view uploadRequest) { return Envelope(kUploadId, uploadRequest); }

std::string FactoryReset() { return Envelope(kFactoryResetId, "<cwmp:FactoryReset />"); }

// Reboot, like ScheduleInform, carries an empty CommandKey; FactoryReset carries no arguments.
std::string Reboot() { return Envelope(kRebootId, "<cwmp:Reboot><CommandKey /></cwmp:Reboot>"); }

std::string GetRPCMethodsResponse(std::string_view cwmpId) {
    // Lists four methods, matching string[4]: the four device requests that ChooseMessage answers
    // with a response rather than a fault.
    return Envelope(cwmpId,
                    "<cwmp:GetRPCMethodsResponse><MethodList SOAP-ENC:arrayType=\"xsd:string[4]\">"
                    "<string>Inform</string><string>GetRPCMethods</string>"
                    "<string>TransferComplete</string><string>AutonomousTransferComplete</string>"
                    "</MethodList></cwmp:GetRPCMethodsResponse>");
}

std::string AutonomousTransferCompleteResponse(std::string_view cwmpId) {
    return Envelope(cwmpId,
                    "<cwmp:AutonomousTransferCompleteResponse>"
                    "</cwmp:AutonomousTransferCompleteResponse>");
}

std::string MethodNotSupportedFault(std::string_view cwmpId) {
    // A Client SOAP fault with CWMP fault 8000, sent for any device request that ChooseMessage has
    // no response for.
    return Envelope(cwmpId,
                    "<SOAP-ENV:Fault><faultcode>Client</faultcode><faultstring>CWMP fault"
                    "</faultstring><detail><cwmp:Fault><FaultCode>8000</FaultCode>"
                    "<FaultString>Method not supported</FaultString></cwmp:Fault></detail>"
                    "</SOAP-ENV:Fault>");
}

// Takes the text right after the first <CommandKey> up to the next '<'.
// "<CommandKey>abc</CommandKey>" gives "abc". "<CommandKey />" does not contain the tag, so
// previousKey is kept, cut the same way at its first '<'. The key is not unescaped.
std::string CommandKeyOf(std::string_view request, std::string_view previousKey) {
    constexpr std::string_view kTag = "<CommandKey>";
    std::string_view key = previousKey;
    if (const auto at = request.find(kTag); at != std::string_view::npos) {
        key = request.substr(at + kTag.size());
    }
    return std::string(key.substr(0, key.find('<')));
}

}  // namespace cwmp

// The names still to send, capped at kValueNamesPerRequest. With 250 names, 200 already sent and a
// cap of 100, it gives 50. valueNamesSent must not exceed valueNames.size(), or the subtraction
// wraps.
std::size_t NextValueNameCount(const SessionState& s) {
    return std::min(kValueNamesPerRequest, s.valueNames.size() - s.valueNamesSent);
}

// The order of checks matters. A received Inform or TransferComplete is answered first, then any
// other device request; only when the device has asked nothing is a pending RPC sent.
ComposedMessage ChooseMessage(const SessionState& s) {
    if (s.informReceived) {
        return {"Sending ACS Inform Response message", cwmp::InformResponse(s.cwmpId)};
    }
    if (s.transferCompleteReceived) {
        return {"Sending ACS Transfer Complete Response message",
                cwmp::TransferCompleteResponse(s.cwmpId)};
    }
    // These two named device requests get real responses; they and the two flags above are the
    // four methods GetRPCMethodsResponse lists.
    if (s.deviceRequest == "GetRPCMethods") {
        return {"Sending ACS Get RPC Methods Response message",
                cwmp::GetRPCMethodsResponse(s.cwmpId)};
    }
    if (s.deviceRequest == "AutonomousTransferComplete") {
        return {"Sending ACS Autonomous Transfer Complete Response message",
                cwmp::AutonomousTransferCompleteResponse(s.cwmpId)};
    }
    // Any other named device request gets the method-not-supported fault, never a queued RPC.
    if (!s.deviceRequest.empty()) {
        return {"Sending ACS Method Not Supported Fault message",
                cwmp::MethodNotSupportedFault(s.cwmpId)};
    }
    switch (FindPendingRpc(s)) {
        case PendingRpc::GetParameterNames:
            return {"Sending ACS Get Parameter Names request",
                    cwmp::GetParameterNames(s.parameterPath)};
        case PendingRpc::GetParameterValues:
            // readingByName sends the next batch of names from valueNames, starting at
            // valueNamesSent; otherwise a single path is read.
            if (s.readingByName) {
                return {"Sending ACS Get Parameter Values request",
                        cwmp::GetParameterValuesByName(s.valueNames, s.valueNamesSent,
                                                       NextValueNameCount(s))};
            }
            return {"Sending ACS Get Parameter Values request",
                    cwmp::GetParameterValues(s.parameterPath)};
        case PendingRpc::SetParameterValues:
            // A non-empty list of settings takes precedence over the single setName, setType and
            // setValue.
            if (!s.setValues.empty()) {
                return {"Sending ACS Set Parameter Values request",
                        cwmp::SetParameterValues(s.setValues)};
            }
            return {"Sending ACS Set Parameter Values request",
                    cwmp::SetParameterValues(s.setName, s.setType, s.setValue)};
        case PendingRpc::GetParameterAttributes:
            return {"Sending ACS Get Parameter Attributes request",
                    cwmp::GetParameterAttributes(s.attributesPath)};
        case PendingRpc::SetParameterAttributes:
            return {"Sending ACS Set Parameter Attributes request",
                    cwmp::SetParameterAttributes(s.setAttributes)};
        case PendingRpc::AddObject:
            return {"Sending ACS Add Object request", cwmp::AddObject(s.addObjectPath)};
        case PendingRpc::DeleteObject:
            return {"Sending ACS Delete Object request", cwmp::DeleteObject(s.deleteObjectPath)};
        case PendingRpc::GetRPCMethods:
            return {"Sending ACS Get RPC Methods request", cwmp::GetRPCMethods()};
        case PendingRpc::ScheduleInform:
            return {"Sending ACS Schedule Inform request",
                    cwmp::ScheduleInform(s.scheduleInformDelay)};
        case PendingRpc::SetTraceRoute:
            return {"Sending ACS Set TraceRoute Parameters request",
                    cwmp::SetTraceRoute(s.traceRouteRequest)};
        case PendingRpc::SetPing:
            return {"Sending ACS Set Ping Parameters request", cwmp::SetPing(s.pingRequest)};
        case PendingRpc::Download:
            return {"Sending ACS Download File request", cwmp::Download(s.downloadRequest)};
        case PendingRpc::Upload:
            return {"Sending ACS Upload File request", cwmp::Upload(s.uploadRequest)};
        case PendingRpc::FactoryReset:
            return {"Sending ACS Factory Reset request", cwmp::FactoryReset()};
        case PendingRpc::Reboot:
            return {"Sending ACS Reboot request", cwmp::Reboot()};
        case PendingRpc::None:
            break;
    }
    // With no pending RPC and nothing from the device to answer, a default-constructed
    // ComposedMessage is returned.
    return {};
}

}  // namespace halyard
