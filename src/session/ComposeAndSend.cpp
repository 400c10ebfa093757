#include "session/ComposeAndSend.h"

#include "cwmp/CwmpComposer.h"
#include "session/SessionLogs.h"

namespace halyard {

void ComposeAndSend(SessionState& state, SessionLogs& logs,
                    const std::function<void(std::string envelope)>& send) {
    ComposedMessage message = ChooseMessage(state);
    logs.writeOperationLog(message.logLine);
    if (!state.informReceived && !state.transferCompleteReceived && state.deviceRequest.empty()) {
        const PendingRpc rpc = FindPendingRpc(state);
        state.lastRpcSent = rpc;
        if (rpc == PendingRpc::GetParameterValues && state.readingByName) {
            state.valueNamesSent += NextValueNameCount(state);
        } else if (rpc == PendingRpc::Download) {
            state.expectedCommandKey =
                cwmp::CommandKeyOf(state.downloadRequest, state.expectedCommandKey);
        } else if (rpc == PendingRpc::Upload) {
            state.expectedCommandKey =
                cwmp::CommandKeyOf(state.uploadRequest, state.expectedCommandKey);
        }
    }
    logs.writeOperationXml(message.envelope);
    send(std::move(message.envelope));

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
