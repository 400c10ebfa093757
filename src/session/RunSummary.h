#pragma once

#include <cstddef>
#include <string>

#include "cwmp/OperationRequest.h"
#include "results/ResultsTable.h"
#include "session/RunResult.h"

namespace halyard {

// The one line that tells how a run ended, shown under the results once it
// has: "Read 1,001 parameters in 0.4 s", "Set Name = 300", "Download failed:
// 9010 HTTP status 404", "Stopped — the values are incomplete". Message boxes
// still tell faults and errors; this line stays after they are closed. The
// data model root the device's Inform showed ends the line.
// `diagnosticsState` is the DiagnosticsState a ping or trace route left
// (DiagnosticsStateOf): an "Error_..." one makes the line a failure.
std::string RunSummaryText(const OperationRequest& request, const RunResult& result,
                           std::size_t rows, double seconds,
                           const std::string& diagnosticsState = {});

// The value of the first row whose name ends in ".DiagnosticsState"; empty
// when there is none.
std::string DiagnosticsStateOf(const ResultsTable& table);

// "Ping failed: the device could not resolve the host name" for a ping or
// trace route whose DiagnosticsState is an error; empty for any other run
// or state.
std::string DiagnosticsFailureText(const OperationRequest& request, const std::string& state);

// 12400 as "12,400".
std::string GroupedCount(std::size_t count);

}  // namespace halyard
