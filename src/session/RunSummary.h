#pragma once

#include <cstddef>
#include <string>

#include "cwmp/OperationRequest.h"
#include "session/RunResult.h"

namespace halyard {

// The one line that tells how a run ended, shown under the results once it
// has: "Read 1,001 parameters in 0.4 s", "Set Name = 300", "Download failed:
// 9010 HTTP status 404", "Stopped — the values are incomplete". Message boxes
// still tell faults and errors; this line stays after they are closed. The
// data model root the device's Inform showed ends the line.
std::string RunSummaryText(const OperationRequest& request, const RunResult& result,
                           std::size_t rows, double seconds);

// 12400 as "12,400".
std::string GroupedCount(std::size_t count);

}  // namespace halyard
