#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cwmp/DataModelRoot.h"
#include "cwmp/OperationRequest.h"

namespace halyard {

// The RPC that the pending rule finds next, in the rule's priority order.
enum class PendingRpc {
    None,
    GetParameterNames,
    GetParameterValues,
    SetParameterValues,
    SetPing,
    Download,
    Upload,
    FactoryReset,
    Reboot,
    AddObject,
    DeleteObject,
    GetParameterAttributes,
    SetParameterAttributes,
    GetRPCMethods,
    ScheduleInform,
    SetTraceRoute,
};

// What the result message tells the operator. Error: the run itself gave up
// (a bound on what a device may send was passed).
enum class ResultKind { None, Success, Fault, Error };

// The FaultStruct of a transfer's report, as the device wrote it; code "0"
// (or none) means the transfer succeeded.
struct FaultStruct {
    std::string code;
    std::string faultString;
};

// The replies to the ACS's own RPCs, recognised by the cwmp:ID the ACS gave
// them or, from devices that do not echo it, by their response element.
enum class ReplyKind {
    None,
    Names,
    Values,
    Set,
    PingSet,
    Download,
    Upload,
    FactoryReset,
    Reboot,
    AddObject,
    DeleteObject,
    Attributes,
    SetAttributes,
    RpcMethods,
    ScheduleInform,
    TraceRouteSet,
};

// The listener's bookkeeping over one listener run (which may span several
// CWMP sessions). Field names follow the protocol model so that the session
// rules below read like their description.
struct SessionState {
    std::string listenUrl;
    std::string acsUsername;
    std::string acsPassword;
    bool acsDigest = false;  // the device is asked for Digest credentials, not Basic
    // The address the connection request went to, in inet_ntop form; empty
    // when not known (listening only, a host name). Refused logins from it end
    // the run early.
    std::string deviceAddress;

    std::string parameterPath;
    std::string resultFilter;
    std::string setName;
    std::string setType;
    std::string setValue;
    std::string pingRequest;
    std::string downloadRequest;
    std::string uploadRequest;
    std::int32_t factoryReset = 0;
    std::int32_t reboot = 0;
    std::vector<ParameterSetting> setValues;
    std::string addObjectPath;
    std::string deleteObjectPath;
    std::string attributesPath;
    std::vector<AttributeChange> setAttributes;
    std::int32_t getRpcMethods = 0;
    std::string scheduleInformDelay;
    std::string traceRouteRequest;

    // A built-in read, the ping or the traceroute, written for TR-098: it follows a TR-181
    // device (FollowDeviceDataModel). The root comes from the DataModel
    // setting when that forces one, else from the device's Inform, else from
    // what an earlier run saw.
    bool builtIn = false;
    DataModelRoot forcedRoot = DataModelRoot::Unknown;
    DataModelRoot rootSeen = DataModelRoot::Unknown;
    DataModelRoot rememberedRoot = DataModelRoot::Unknown;

    std::string cwmpId;               // cwmp:ID of the last device message that had one
    std::string cwmpPrefix = "cwmp";  // the prefix the current message's CWMP elements use
    // CommandKey of the Download or Upload this run sent; none before one is
    // sent, so a stray TransferComplete (even with an empty key) is no match.
    std::optional<std::string> expectedCommandKey;
    std::string resultMessage;  // shown to the operator when the run ends
    // What resultMessage tells; set together with it by setResult.
    ResultKind resultKind = ResultKind::None;

    // Kind of the current POST; cleared at the start of every POST.
    bool faultReceived = false;
    bool informReceived = false;
    bool transferCompleteReceived = false;
    // A request of the device's own (GetRPCMethods, Kicked, ...), by its
    // method name; answered before the operation goes on.
    std::string deviceRequest;

    // The reply the current POST is, once classified; None for anything else.
    ReplyKind reply = ReplyKind::None;

    // The RPC sent last, so that a fault can be told apart by what it answers.
    PendingRpc lastRpcSent = PendingRpc::None;

    // Reading values by full names, for devices that cannot read a branch by
    // its partial path: the names the names reply gave (objects left out),
    // sent in requests of at most kValueNamesPerRequest.
    bool valuesByName = false;   // asked for from the start (device setting)
    bool readingByName = false;  // this read goes by names (setting or retry)
    bool retriedByName = false;  // a partial-path fault already led to it
    std::vector<std::string> valueNames;
    std::size_t valueNamesSent = 0;

    // Seen in the device's Informs and TransferCompletes, told to the
    // operator after the run: the connection request URL it reports, and
    // transfers of earlier operations it completed.
    std::string reportedConnectionRequestUrl;
    std::vector<std::string> earlierTransfers;
    // The FaultStruct of this run's own transfer, as first reported (the
    // first one read, as its rows come first in the results).
    std::optional<FaultStruct> transferFaultStruct;

    // Set once the reply with the matching cwmp:ID arrived; kept across sessions.
    bool setReplied = false;
    bool pingSetReplied = false;
    bool namesReplied = false;
    bool valuesReplied = false;
    bool uploadReplied = false;
    bool rebootReplied = false;
    bool factoryResetReplied = false;
    bool downloadReplied = false;
    bool uploadCompleted = false;
    bool transferCompleted = false;
    bool addObjectReplied = false;
    bool deleteObjectReplied = false;
    bool attributesReplied = false;
    bool setAttributesReplied = false;
    bool rpcMethodsReplied = false;
    bool scheduleInformReplied = false;
    bool traceRouteSetReplied = false;

    // The instance the device's AddObjectResponse named.
    std::optional<std::uint32_t> addedInstance;

    // Copies the request's session fields (caption stays with the dialog).
    void takeRequest(const OperationRequest& request);
    // Clears every reply flag, uploadCompleted and transferCompleted.
    void clearReplyFlags();
    // The result message and what it tells, always set together.
    void setResult(ResultKind kind, std::string message);
    void clearResult() { setResult(ResultKind::None, {}); }
};

inline constexpr std::size_t kValueNamesPerRequest = 100;

// Pending rule: what the request still needs after a POST that was neither an
// Inform, a TransferComplete nor a Fault.
PendingRpc FindPendingRpc(const SessionState& state);

// Continue rule: after a CWMP session closed, keep listening for the device's
// next session while a ping, download or upload is still outstanding.
bool ShouldAwaitNextSession(const SessionState& state);

// Ping rule: an Inform after the ping's SetParameterValues reply turns the
// request into a read of the ping results (in the device's data model).
inline constexpr const char* kPingResultsPath = "InternetGatewayDevice.IPPingDiagnostics.";
inline constexpr const char* kPingResultsFilter =
    ".SuccessCount|.FailureCount|.AverageResponse|.MinimumResponse|.MaximumResponse";
bool PingSwitchApplies(const SessionState& state);
void ApplyPingSwitch(SessionState& state);

// Traceroute rule, as the ping rule: an Inform after the traceroute's
// SetParameterValues reply turns the request into a read of its results,
// under the object the request's parameters belong to.
bool TraceRouteSwitchApplies(const SessionState& state);
void ApplyTraceRouteSwitch(SessionState& state);

// Whether a SetParameterValues of the operator's values is wanted: one value
// or several.
bool WantsSetValues(const SessionState& state);

// Transfer rule, applied to a TransferComplete carrying commandKey; false when
// it is not a transfer this run asked for (no Download or Upload sent, or
// another key): a transfer of an earlier operation.
bool ApplyTransferComplete(SessionState& state, const std::string& commandKey);
// Transfer rule, applied to a DownloadResponse / UploadResponse Status text.
void ApplyDownloadStatus(SessionState& state, const std::string& status);
void ApplyUploadStatus(SessionState& state, const std::string& status);

}  // namespace halyard
