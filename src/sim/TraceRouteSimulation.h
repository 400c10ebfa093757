#pragma once

#include <string_view>

#include "sim/DataModel.h"

namespace halyard {

// Whether `name` is this parameter of the traceroute diagnostic, in either
// data model ("...TraceRouteDiagnostics.Host", "...Diagnostics.TraceRoute.Host").
bool IsTraceRouteParameter(std::string_view name, std::string_view parameter);

// Runs the traceroute the ACS requested on the model (TR-098
// TraceRouteDiagnostics or TR-181 IP.Diagnostics.TraceRoute, whichever the
// model has): a few made-up hops to the host (one to a loopback address), each
// with the times of every try, then DiagnosticsState "Complete", or an Error_
// state for a host that cannot be resolved or more hops than MaxHopCount allows.
void RunSimulatedTraceRoute(DataModel& model);

}  // namespace halyard
