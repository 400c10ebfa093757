#pragma once

#include <string>
#include <string_view>

namespace halyard {

// Where a device keeps its traceroute diagnostic, by the data model's root:
// "InternetGatewayDevice.TraceRouteDiagnostics." (TR-098) or
// "Device.IP.Diagnostics.TraceRoute." (TR-181); below any other root, TR-098's
// object name. The request builder and the TR-181 form of a built-in
// traceroute pick the object here; the session reads the results under
// whatever object the request set, so a new model needs a line here only.
std::string TraceRouteObject(std::string_view root = "InternetGatewayDevice.");

// The result parameters read once the device reports the diagnostic done: its
// state, the overall time and every hop (the RouteHops table and its count).
// The hops' own names differ by model (HopHost in TR-098, Host in TR-181);
// both lie below RouteHops.
inline constexpr const char* kTraceRouteResultsFilter =
    ".DiagnosticsState|.ResponseTime|.RouteHops";

// The object the first <Name> of a traceroute request lies in, up to and with
// its last "."; empty when the request names nothing.
std::string TraceRouteResultsPath(std::string_view traceRouteRequest);

}  // namespace halyard
