#include "session/RunSummary.h"

#include <cstdio>

namespace halyard {

namespace {

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds < 0 ? 0.0 : seconds);
    return text;
}

bool IsTransfer(const OperationRequest& request) {
    return !request.downloadRequest.empty() || !request.uploadRequest.empty();
}

std::string TransferFailure(const OperationRequest& request, const FaultStruct& fault) {
    const char* what = request.downloadRequest.empty() ? "Upload" : "Download";
    std::string text = std::string(what) + " failed: " + fault.code;
    if (!fault.faultString.empty()) text += " " + fault.faultString;
    return text;
}

std::string SuccessText(const OperationRequest& request, const RunResult& result, std::size_t rows,
                        double seconds, const std::string& diagnosticsState) {
    if (std::string failed = DiagnosticsFailureText(request, diagnosticsState); !failed.empty()) {
        return failed;
    }
    if (!request.setName.empty()) return "Set " + request.setName + " = " + request.setValue;
    if (!request.setValues.empty()) {
        return "Set " + GroupedCount(request.setValues.size()) + " values together";
    }
    if (!request.traceRouteRequest.empty()) {
        return "Trace route finished in " + Seconds(seconds) + ": " + GroupedCount(rows) + " rows";
    }
    if (request.getRpcMethods != 0) {
        return "The device supports " + GroupedCount(rows) + (rows == 1 ? " method" : " methods");
    }
    if (!request.parameterPath.empty()) {
        return "Read " + GroupedCount(rows) + (rows == 1 ? " parameter" : " parameters") + " in " +
               Seconds(seconds);
    }
    if (!result.message.empty()) return result.message;
    if (!request.pingRequest.empty()) return "Ping finished in " + Seconds(seconds);
    if (IsTransfer(request)) {
        return std::string(request.downloadRequest.empty() ? "Upload" : "Download") +
               " completed in " + Seconds(seconds);
    }
    return "Done in " + Seconds(seconds);
}

}  // namespace

std::string GroupedCount(std::size_t count) {
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

namespace {

std::string OutcomeText(const OperationRequest& request, const RunResult& result, std::size_t rows,
                        double seconds, const std::string& diagnosticsState) {
    if (IsTransfer(request) && result.transferFault) {
        return TransferFailure(request, *result.transferFault);
    }
    switch (result.kind) {
        case RunKind::Success:
            return SuccessText(request, result, rows, seconds, diagnosticsState);
        case RunKind::Stopped:
            return rows > 0 ? "Stopped \u2014 the values are incomplete" : "Stopped";
        case RunKind::TimedOut:
            if (!result.message.empty()) return result.message;
            if (result.timeLimitSeconds == 0) return "Stopped: the device did not answer in time";
            return "Stopped: no answer within " + std::to_string(result.timeLimitSeconds) +
                   (result.timeLimitSeconds == 1 ? " second" : " seconds");
        case RunKind::Incomplete:
            return "The session ended before the device did what was asked";
        case RunKind::Fault:
        case RunKind::Error:
            break;
    }
    return result.message;
}

}  // namespace

std::string RunSummaryText(const OperationRequest& request, const RunResult& result,
                           std::size_t rows, double seconds, const std::string& diagnosticsState) {
    std::string text = OutcomeText(request, result, rows, seconds, diagnosticsState);
    // Which device answered, so rows are never taken for another's.
    if (!result.deviceIdentity.empty()) text += " \u00b7 device " + result.deviceIdentity;
    // The data model the device showed, so a TR-181 device's reads make sense.
    if (!result.dataModelRoot.empty()) text += " \u00b7 data model " + result.dataModelRoot;
    return text;
}

std::string DiagnosticsStateOf(const ResultsTable& table) {
    constexpr std::string_view kState = ".DiagnosticsState";
    std::string state;
    bool found = false;
    table.forEachRow([&](std::string_view name, std::string_view value, bool) {
        if (found || name.size() < kState.size() ||
            name.substr(name.size() - kState.size()) != kState) {
            return;
        }
        state = std::string(value);
        found = true;
    });
    return state;
}

std::string DiagnosticsFailureText(const OperationRequest& request, const std::string& state) {
    const bool ping = !request.pingRequest.empty();
    if ((!ping && request.traceRouteRequest.empty()) || state.rfind("Error_", 0) != 0) return {};
    static const struct {
        const char* state;
        const char* meaning;
    } kMeanings[] = {
        {"Error_CannotResolveHostName", "the device could not resolve the host name"},
        {"Error_NoRouteToHost", "the device has no route to the host"},
        {"Error_MaxHopCountExceeded", "the host was not reached within the maximum hop count"},
        {"Error_Internal", "the device reported an internal error"},
        {"Error_Other", "the device reported an error"},
    };
    std::string meaning = "the device reported " + state;
    for (const auto& known : kMeanings) {
        if (state == known.state) meaning = known.meaning;
    }
    return std::string(ping ? "Ping" : "Trace route") + " failed: " + meaning;
}

std::string LeftAloneText(const std::vector<LeftAloneDevice>& devices) {
    std::string text;
    for (const LeftAloneDevice& device : devices) {
        if (!text.empty()) text += ", ";
        text += device.identity.empty() ? std::string("a device with no serial number")
                                        : device.identity;
        text += " from " + device.address;
    }
    return text;
}

}  // namespace halyard
