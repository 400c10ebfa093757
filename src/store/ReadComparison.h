#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/KeptRead.h"

namespace halyard {

enum class ChangeKind { Added, Removed, Changed, Unchanged };

// "added", "removed", "changed", "unchanged".
const char* ChangeKindName(ChangeKind kind);

// One parameter of two reads: what it was (before) and what it is (after).
struct RowChange {
    ChangeKind kind = ChangeKind::Unchanged;
    std::string name;
    std::optional<KeptRow> before;
    std::optional<KeptRow> after;
    // For a change: which of the known fields differ.
    bool valueChanged = false;
    bool typeChanged = false;
    bool writableChanged = false;
    bool attributesChanged = false;
};

struct CompareOptions {
    // Leave out the names IsCounterName picks.
    bool ignoreCounters = false;
    // List the parameters that did not change too.
    bool keepUnchanged = false;
    // What each read asked for (its path): a name outside the other read's
    // path is neither added nor removed, only outside the overlap. Empty:
    // the whole read.
    std::string beforePath;
    std::string afterPath;
};

// Compares by exact name. The result follows the newer read's order, each
// removed parameter placed after the one it followed before.
std::vector<RowChange> CompareReads(const std::vector<KeptRow>& before,
                                    const std::vector<KeptRow>& after,
                                    const CompareOptions& options = {});

// Whether any entry is more than unchanged.
bool AnyDifference(const std::vector<RowChange>& changes);

// Whether `name` lies in what a read of `path` covers: every name for an
// empty path, the names below a partial path ("...Hosts."), or the name itself.
bool PathCovers(std::string_view path, std::string_view name);

// The columns a list of differences is written with (CSV, TSV, the window's
// export), and one entry's cells in that order.
std::vector<std::string> DifferenceHeaders();
std::vector<std::string> DifferenceCells(const RowChange& change);

// An export (halyard-cli's csv or tsv, the window's Export Results) read
// back: the first line names the columns; "Name" is needed, "Value",
// "Type", "Writable", "Notification" and "AccessList" are used when present.
// Quoted fields may hold the separator, quotes and line breaks. False with
// `error` set for a text that is no such export.
bool RowsFromExport(std::string_view text, char separator, std::vector<KeptRow>& rows,
                    std::string* error);

}  // namespace halyard
