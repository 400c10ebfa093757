/*
 * Chooses the next outgoing message and, when it is an RPC of the ACS's own, records which RPC
 * went out and any CommandKey. It passes the envelope to the caller's send callback and then
 * writes it to the operation logs. After that, the ping and traceroute switches may rewrite
 * state.parameterPath, and each switch that applies logs a GetParameterNames request for the new
 * path.
 */
#include "session/ComposeAndSend.h"

#include "cwmp/CwmpComposer.h"
#include "session/SessionLogs.h"

namespace halyard {

void ComposeAndSend(SessionState& state, SessionLogs& logs,
                    const std::function<void(const std::string& envelope)>& send) {
    ComposedMessage message = ChooseMessage(state);
    // The bookkeeping runs only when nothing from the device awaits an answer: no Inform, no
    // TransferComplete and no pending device request.
    if (!state.informReceived && !state.transferCompleteReceived && state.deviceRequest.empty()) {
        const PendingRpc rpc = FindPendingRpc(state);
        state.lastRpcSent = rpc;
        if (rpc == PendingRpc::GetParameterValues && state.readingByName) {
            state.valueNamesSent += NextValueNameCount(state);
        } else if (rpc == PendingRpc::Download) {
            // The key already held, or an empty string when none is held, is passed as the
            // fallback for CommandKeyOf.
            state.expectedCommandKey =
                cwmp::CommandKeyOf(state.downloadRequest, state.expectedCommandKey.value_or(""));
        } else if (rpc == PendingRpc::Upload) {
            state.expectedCommandKey =
                cwmp::CommandKeyOf(state.uploadRequest, state.expectedCommandKey.value_or(""));
        }
    }
    // Sent before it is logged: the device starts on its reply meanwhile.
    send(message.envelope);
    logs.writeOperationLog(message.logLine);
    logs.writeOperationXml(message.envelope);

    if (PingSwitchApplies(state)) {
        ApplyPingSwitch(state);
        logs.writeOperationLog("Sending ACS Get Ping Parameters request");
        logs.writeOperationXml(cwmp::GetParameterNames(state.parameterPath));
    }
    if (TraceRouteSwitchApplies(state)) {
        ApplyTraceRouteSwitch(state);
        logs.writeOperationLog("Sending ACS Get TraceRoute Parameters request");
        logs.writeOperationXml(cwmp::GetParameterNames(state.parameterPath));
    }
}

}  // namespace halyard
