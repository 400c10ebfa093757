/*
 * Decides whether a finished read goes into the read history and builds what is stored.
 * KeptReadFor turns a request and the way its run ended into the history's header record, and
 * RowsToKeep turns the results table into stored rows. Both classify the request the same way. A
 * non-empty attributesPath with an empty parameterPath is an attributes-only read. Both paths set
 * is a read with attributes, and a parameter path alone is a plain read or, by caption, a
 * statistics view.
 */
#include "session/KeptReads.h"

#include "cwmp/ParameterTypes.h"
#include "results/ResultsTable.h"

namespace halyard {

// A request counts as a read when it names either path; the makers for sets, object changes,
// diagnostics and transfers leave both empty.
bool IsKeptRead(const OperationRequest& request) {
    return !request.parameterPath.empty() || !request.attributesPath.empty();
}

std::string KeptOperationName(const OperationRequest& request) {
    if (!request.attributesPath.empty()) {
        // Attributes alone gives "attributes" and both paths give "read with attributes"; the
        // statistics caption is only looked at for reads without attributes.
        return request.parameterPath.empty() ? "attributes" : "read with attributes";
    }
    if (request.caption == captions::kStatistics) return "statistics";
    return "read";
}

std::string KeptPath(const OperationRequest& request) {
    // The parameter path wins when both are set; MakeReadWithAttributesRequest sets them to the
    // same text, so nothing is lost.
    return request.parameterPath.empty() ? request.attributesPath : request.parameterPath;
}

std::optional<KeptReadInfo> KeptReadFor(const OperationRequest& request, const RunResult& result,
                                        std::size_t rowCount, const std::string& deviceName,
                                        const std::string& storedIdentity) {
    if (!IsKeptRead(request)) return std::nullopt;
    KeptReadInfo info;
    switch (result.kind) {
        case RunKind::Success:
            // A successful run is complete unless a transfer fault was flagged during it.
            info.complete = !result.transferFault;
            break;
        case RunKind::Stopped:
        case RunKind::TimedOut:
        case RunKind::Incomplete:
            // Stopped, timed-out or unfinished runs are kept only when they produced rows, and
            // then always as incomplete; with zero rows there is nothing to show.
            if (rowCount == 0) return std::nullopt;
            info.complete = false;
            break;
        case RunKind::Fault:
        case RunKind::Error:
            return std::nullopt;
    }
    // The identity the run reported wins; an empty one falls back to the identity stored for the
    // device.
    info.identity = result.deviceIdentity.empty() ? storedIdentity : result.deviceIdentity;
    info.deviceName = deviceName;
    info.operation = KeptOperationName(request);
    info.path = KeptPath(request);
    info.dataModelRoot = result.dataModelRoot;
    info.rowCount = rowCount;
    return info;
}

std::vector<KeptRow> RowsToKeep(const OperationRequest& request, const ResultsTable& table,
                                const ParameterTypes& types) {
    // Plain reads know value, writable and type. Attributes-only reads know just attributes, and a
    // read with attributes knows all four.
    std::uint8_t known = KeptRow::kValueKnown | KeptRow::kWritableKnown | KeptRow::kTypeKnown;
    if (!request.attributesPath.empty()) {
        known = request.parameterPath.empty() ? KeptRow::kAttributesKnown
                                              : known | KeptRow::kAttributesKnown;
    }
    std::vector<KeptRow> rows;
    for (ResultRow& row : table.rows()) {
        KeptRow& kept = rows.emplace_back();
        // The type is looked up before the name is moved out, and only when types are known; a
        // name with no reported type is stored with empty text.
        if ((known & KeptRow::kTypeKnown) != 0) kept.type = types.find(row.name).value_or("");
        kept.name = std::move(row.name);
        kept.value = std::move(row.value);
        kept.writable = row.writable;
        kept.notification = std::move(row.notification);
        kept.accessList = std::move(row.accessList);
        kept.known = known;
    }
    return rows;
}

}  // namespace halyard
