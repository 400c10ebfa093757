/*
 * Maps a data-model root to the object holding its traceroute diagnostic, and recovers that object
 * from a built request's first parameter name.
 */
#include "cwmp/TraceRoutePaths.h"

namespace halyard {

std::string TraceRouteObject(std::string_view root) {
    if (root == "Device.") return "Device.IP.Diagnostics.TraceRoute.";
    return std::string(root) + "TraceRouteDiagnostics.";
}

std::string TraceRouteResultsPath(std::string_view request) {
    constexpr std::string_view kNameTag = "<Name>";
    const std::size_t at = request.find(kNameTag);
    if (at == std::string_view::npos) return {};
    const std::string_view rest = request.substr(at + kNameTag.size());
    const std::string_view name = rest.substr(0, rest.find('<'));
    const std::size_t dot = name.rfind('.');
    // For example, "<Name>Device.IP.Diagnostics.TraceRoute.Host</Name>" yields
    // "Device.IP.Diagnostics.TraceRoute."; a name without a dot yields empty.
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(0, dot + 1));
}

}  // namespace halyard
