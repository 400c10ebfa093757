#pragma once

#include <string_view>

#include "sim/DataModel.h"

namespace halyard {

// Whether a ping host text could name a real host: a dotted IPv4 address
// other than 0.0.0.0, or a syntactically valid host name.
bool IsPingableHost(std::string_view host);

// Whether `name` is this parameter of the ping diagnostic, in either data
// model ("...IPPingDiagnostics.Host", "...Diagnostics.IPPing.Host").
bool IsPingParameter(std::string_view name, std::string_view parameter);

// Runs the requested ping diagnostic (TR-098 IPPingDiagnostics or TR-181
// IP.Diagnostics.IPPing, whichever the model has) without sending any
// traffic: results are computed from the host text (so they repeat) and
// written to the model with DiagnosticsState "Complete" (or an "Error_..."
// state).
void RunSimulatedPing(DataModel& model);

}  // namespace halyard
