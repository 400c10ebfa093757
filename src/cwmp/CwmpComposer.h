#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cwmp/SessionState.h"

namespace halyard {

// The CWMP envelopes the ACS sends, byte for byte: no XML declaration and no
// white space between pieces. Texts from the operator are XML-escaped where
// they are inserted; the RPC elements built by the operation dialogs and the
// echoed cwmp:ID are inserted as they are.
namespace cwmp {

inline constexpr const char* kGetNamesId = "acs:GetNames";
inline constexpr const char* kGetValuesId = "acs:GetValues";
inline constexpr const char* kSetParameterId = "acs:SetParameter";
inline constexpr const char* kSetPingId = "acs:SetPing";
inline constexpr const char* kDownloadId = "acs:Download";
inline constexpr const char* kUploadId = "acs:Upload";
inline constexpr const char* kFactoryResetId = "acs:FactoryReset";
inline constexpr const char* kRebootId = "acs:Reboot";
inline constexpr const char* kAddObjectId = "acs:AddObject";
inline constexpr const char* kDeleteObjectId = "acs:DeleteObject";
inline constexpr const char* kGetAttributesId = "acs:GetAttributes";
inline constexpr const char* kSetAttributesId = "acs:SetAttributes";
inline constexpr const char* kGetRpcMethodsId = "acs:GetRPCMethods";
inline constexpr const char* kScheduleInformId = "acs:ScheduleInform";
inline constexpr const char* kSetTraceRouteId = "acs:SetTraceRoute";

// The SOAP-ENV:Envelope opening tag with its namespace declarations.
std::string EnvelopeOpeningTag();
// Opening tag, header with the one cwmp:ID element, body, closing tags.
std::string Envelope(std::string_view id, std::string_view body);

std::string InformResponse(std::string_view cwmpId);
std::string TransferCompleteResponse(std::string_view cwmpId);
std::string GetParameterNames(std::string_view parameterPath);
std::string GetParameterValues(std::string_view parameterPath);
// The values of these full names, in one request.
std::string GetParameterValuesByName(const std::vector<std::string>& names, std::size_t first,
                                     std::size_t count);
std::string SetParameterValues(std::string_view name, std::string_view type,
                               std::string_view value);
// Several values in one request, which the device applies all or none.
std::string SetParameterValues(const std::vector<ParameterSetting>& settings);
std::string SetPing(std::string_view pingRequest);
std::string SetTraceRoute(std::string_view traceRouteRequest);
std::string AddObject(std::string_view objectPath);
std::string DeleteObject(std::string_view instancePath);
std::string GetParameterAttributes(std::string_view path);
std::string SetParameterAttributes(const std::vector<AttributeChange>& changes);
std::string GetRPCMethods();
std::string ScheduleInform(std::string_view delaySeconds);
std::string Download(std::string_view downloadRequest);
std::string Upload(std::string_view uploadRequest);
std::string FactoryReset();
std::string Reboot();

// Answers to the device's own requests, echoing its cwmp:ID.
std::string GetRPCMethodsResponse(std::string_view cwmpId);
std::string AutonomousTransferCompleteResponse(std::string_view cwmpId);
// The SOAP fault for a request the ACS does not serve.
std::string MethodNotSupportedFault(std::string_view cwmpId);

// The CommandKey a Download or Upload element carries, as the session keeps
// it: the text after the first "<CommandKey>" up to the next "<"; without
// that element the previous key stays (cut at a "<" all the same).
std::string CommandKeyOf(std::string_view request, std::string_view previousKey);

}  // namespace cwmp

// One reply that answers a device POST with a CWMP message.
struct ComposedMessage {
    std::string logLine;  // the operation log's main line
    std::string envelope;
};

// How many names the next values request by name carries.
std::size_t NextValueNameCount(const SessionState& state);

// The message the session state calls for, first matching row first:
// InformResponse, TransferCompleteResponse, the answer to a request of the
// device's own, then the pending RPC. Empty envelope when nothing applies.
ComposedMessage ChooseMessage(const SessionState& state);

}  // namespace halyard
