#pragma once

#include <string>
#include <string_view>

namespace halyard {

// Where a device keeps its traceroute diagnostic. The request builder picks
// the object by the data model's root here; the session reads the results
// under whatever object the request set, so a new model needs a line here only.
std::string TraceRouteObject(std::string_view root = "InternetGatewayDevice.");

// The result parameters read once the device reports the diagnostic done: its
// state, the overall time and every hop (the RouteHops table and its count).
inline constexpr const char* kTraceRouteResultsFilter =
    ".DiagnosticsState|.ResponseTime|.RouteHops";

// The object the first <Name> of a traceroute request lies in, up to and with
// its last "."; empty when the request names nothing.
std::string TraceRouteResultsPath(std::string_view traceRouteRequest);

}  // namespace halyard
