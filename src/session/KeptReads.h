#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cwmp/OperationRequest.h"
#include "session/RunResult.h"
#include "store/KeptRead.h"

namespace halyard {

class ResultsTable;
class ParameterTypes;

// Whether the request is a read whose rows go into the history: a browse, a
// category, a statistics view, a read of attributes or with them.
bool IsKeptRead(const OperationRequest& request);

// What the history says a run of the request was, and the path it asked for.
std::string KeptOperationName(const OperationRequest& request);
std::string KeptPath(const OperationRequest& request);

// What to keep of a read that has ended: nullopt when it is not a read, or
// it ended without rows to keep (a fault, a refused connection). A stopped or
// unfinished read that has rows is kept and marked incomplete. The identity
// is the one the run acted on, else `storedIdentity`.
std::optional<KeptReadInfo> KeptReadFor(const OperationRequest& request, const RunResult& result,
                                        std::size_t rowCount, const std::string& deviceName,
                                        const std::string& storedIdentity);

// The rows as the history keeps them: each with its type as last reported
// and the fields this read carried.
std::vector<KeptRow> RowsToKeep(const OperationRequest& request, const ResultsTable& table,
                                const ParameterTypes& types);

}  // namespace halyard
