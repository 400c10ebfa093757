#pragma once

#include "sim/DataModel.h"

namespace halyard {

// Runs the TraceRouteDiagnostics the ACS requested on the model: a few made-up
// hops to the host (one to a loopback address), each with the times of every
// try, then DiagnosticsState "Complete", or an Error_ state for a host that
// cannot be resolved or more hops than MaxHopCount allows.
void RunSimulatedTraceRoute(DataModel& model);

}  // namespace halyard
