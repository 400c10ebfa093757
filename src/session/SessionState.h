#pragma once

#include <cstdint>
#include <string>

#include "session/OperationRequest.h"

namespace halyard {

// The listener's bookkeeping over one listener run (which may span several
// CWMP sessions). Field names follow the protocol model so that the session
// rules below read like their description.
struct SessionState {
    std::string listenUrl;
    std::string acsUsername;
    std::string acsPassword;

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

    std::string cwmpId;              // cwmp:ID of the last device message that had one
    std::string expectedCommandKey;  // CommandKey of the Download or Upload sent
    std::string resultMessage;       // shown to the operator when the run ends

    // Kind of the current POST; cleared at the start of every POST.
    bool faultReceived = false;
    bool informReceived = false;
    bool transferCompleteReceived = false;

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

    // Copies the request's session fields (caption stays with the dialog).
    void takeRequest(const OperationRequest& request);
    // Clears every reply flag, uploadCompleted and transferCompleted.
    void clearReplyFlags();
};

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
};

// Pending rule: what the request still needs after a POST that was neither an
// Inform, a TransferComplete nor a Fault.
PendingRpc FindPendingRpc(const SessionState& state);

// Continue rule: after a CWMP session closed, keep listening for the device's
// next session while a ping, download or upload is still outstanding.
bool ShouldAwaitNextSession(const SessionState& state);

// Ping rule: an Inform after the ping's SetParameterValues reply turns the
// request into a read of the ping results.
inline constexpr const char* kPingResultsPath = "InternetGatewayDevice.IPPingDiagnostics.";
inline constexpr const char* kPingResultsFilter =
    ".SuccessCount|.FailureCount|.AverageResponse|.MinimumResponse|.MaximumResponse";
bool PingSwitchApplies(const SessionState& state);
void ApplyPingSwitch(SessionState& state);

// Transfer rule, applied to a TransferComplete carrying commandKey.
void ApplyTransferComplete(SessionState& state, const std::string& commandKey);
// Transfer rule, applied to a DownloadResponse / UploadResponse Status text.
void ApplyDownloadStatus(SessionState& state, const std::string& status);
void ApplyUploadStatus(SessionState& state, const std::string& status);

}  // namespace halyard
