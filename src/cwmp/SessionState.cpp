#include "cwmp/SessionState.h"

#include <utility>

#include "cwmp/Tr181Mapping.h"
#include "cwmp/TraceRoutePaths.h"

namespace halyard {

void SessionState::takeRequest(const OperationRequest& request) {
    parameterPath = request.parameterPath;
    resultFilter = request.resultFilter;
    setName = request.setName;
    setType = request.setType;
    setValue = request.setValue;
    pingRequest = request.pingRequest;
    downloadRequest = request.downloadRequest;
    uploadRequest = request.uploadRequest;
    factoryReset = request.factoryReset;
    reboot = request.reboot;
    builtIn = request.builtIn;
    setValues = request.setValues;
    addObjectPath = request.addObjectPath;
    deleteObjectPath = request.deleteObjectPath;
    attributesPath = request.attributesPath;
    setAttributes = request.setAttributes;
    getRpcMethods = request.getRpcMethods;
    scheduleInformDelay = request.scheduleInformDelay;
    traceRouteRequest = request.traceRouteRequest;
}

void SessionState::clearReplyFlags() {
    setReplied = pingSetReplied = namesReplied = valuesReplied = false;
    uploadReplied = rebootReplied = factoryResetReplied = downloadReplied = false;
    uploadCompleted = transferCompleted = false;
    addObjectReplied = deleteObjectReplied = attributesReplied = setAttributesReplied = false;
    rpcMethodsReplied = scheduleInformReplied = traceRouteSetReplied = false;
}

void SessionState::setResult(ResultKind kind, std::string message) {
    resultKind = message.empty() ? ResultKind::None : kind;
    resultMessage = std::move(message);
}

PendingRpc FindPendingRpc(const SessionState& s) {
    if (!s.parameterPath.empty()) {
        if (!s.namesReplied) return PendingRpc::GetParameterNames;
        if (!s.valuesReplied) return PendingRpc::GetParameterValues;
        if (s.readingByName && s.valueNamesSent < s.valueNames.size()) {
            return PendingRpc::GetParameterValues;
        }
    }
    if (!s.attributesPath.empty() && !s.attributesReplied) {
        return PendingRpc::GetParameterAttributes;
    }
    if (WantsSetValues(s) && !s.setReplied) return PendingRpc::SetParameterValues;
    if (!s.setAttributes.empty() && !s.setAttributesReplied) {
        return PendingRpc::SetParameterAttributes;
    }
    if (!s.addObjectPath.empty() && !s.addObjectReplied) return PendingRpc::AddObject;
    if (!s.deleteObjectPath.empty() && !s.deleteObjectReplied) return PendingRpc::DeleteObject;
    if (s.getRpcMethods != 0 && !s.rpcMethodsReplied) return PendingRpc::GetRPCMethods;
    if (!s.scheduleInformDelay.empty() && !s.scheduleInformReplied) {
        return PendingRpc::ScheduleInform;
    }
    if (!s.pingRequest.empty() && !s.pingSetReplied) return PendingRpc::SetPing;
    if (!s.traceRouteRequest.empty() && !s.traceRouteSetReplied) return PendingRpc::SetTraceRoute;
    if (!s.downloadRequest.empty() && !s.downloadReplied) return PendingRpc::Download;
    if (!s.uploadRequest.empty() && !s.uploadReplied) return PendingRpc::Upload;
    if (s.factoryReset != 0 && !s.factoryResetReplied) return PendingRpc::FactoryReset;
    if (s.reboot != 0 && !s.rebootReplied) return PendingRpc::Reboot;
    return PendingRpc::None;
}

bool ShouldAwaitNextSession(const SessionState& s) {
    return !s.pingRequest.empty() || !s.downloadRequest.empty() || !s.uploadRequest.empty() ||
           !s.traceRouteRequest.empty();
}

bool WantsSetValues(const SessionState& s) { return !s.setName.empty() || !s.setValues.empty(); }

bool PingSwitchApplies(const SessionState& s) {
    return s.informReceived && !s.pingRequest.empty() && s.pingSetReplied;
}

void ApplyPingSwitch(SessionState& s) {
    s.pingRequest.clear();
    s.parameterPath = kPingResultsPath;
    s.resultFilter = kPingResultsFilter;
    FollowDeviceDataModel(s);
}

bool TraceRouteSwitchApplies(const SessionState& s) {
    return s.informReceived && !s.traceRouteRequest.empty() && s.traceRouteSetReplied;
}

void ApplyTraceRouteSwitch(SessionState& s) {
    s.parameterPath = TraceRouteResultsPath(s.traceRouteRequest);
    s.resultFilter = kTraceRouteResultsFilter;
    s.traceRouteRequest.clear();
}

bool ApplyTransferComplete(SessionState& s, const std::string& commandKey) {
    if (!s.expectedCommandKey || commandKey != *s.expectedCommandKey) return false;
    s.downloadRequest.clear();
    s.uploadRequest.clear();
    s.transferCompleted = true;
    return true;
}

void ApplyDownloadStatus(SessionState& s, const std::string& status) {
    if (status == "0") s.downloadRequest.clear();
}

void ApplyUploadStatus(SessionState& s, const std::string& status) {
    if (status == "0") {
        s.uploadRequest.clear();
        s.uploadCompleted = true;
    }
}

}  // namespace halyard
