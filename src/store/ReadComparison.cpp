/*
 * Compares two reads parameter by parameter and turns reads into and out of delimited exports.
 * CompareReads indexes each side by name, collects removed rows anchored to the last surviving row
 * before them and added or changed rows at their place in the newer read, then sorts the two
 * together. Classify decides which known fields differ. DifferenceHeaders and DifferenceCells make
 * table rows of the result, and RowsFromExport builds KeptRows from an export, marking as known
 * only the fields its header names.
 */
#include "store/ReadComparison.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "store/CounterNames.h"
#include "util/AsciiCase.h"
#include "util/DelimitedText.h"

namespace halyard {

namespace {

// A field counts only when both rows carry it, so a read without attributes set against one with
// them shows no attribute change.
bool Known(const KeptRow& a, const KeptRow& b, std::uint8_t field) {
    return (a.known & field) != 0 && (b.known & field) != 0;
}

// Needs both before and after set. Example: values "1" and "2", with the writable flag known on
// one side only, set valueChanged alone and make the kind Changed.
void Classify(RowChange& change) {
    const KeptRow& a = *change.before;
    const KeptRow& b = *change.after;
    change.valueChanged = Known(a, b, KeptRow::kValueKnown) && a.value != b.value;
    // A type not reported on one side is no change of type.
    change.typeChanged =
        Known(a, b, KeptRow::kTypeKnown) && !a.type.empty() && !b.type.empty() && a.type != b.type;
    change.writableChanged = Known(a, b, KeptRow::kWritableKnown) && a.writable != b.writable;
    change.attributesChanged = Known(a, b, KeptRow::kAttributesKnown) &&
                               (a.notification != b.notification || a.accessList != b.accessList);
    const bool changed = change.valueChanged || change.typeChanged || change.writableChanged ||
                         change.attributesChanged;
    change.kind = changed ? ChangeKind::Changed : ChangeKind::Unchanged;
}

// Empty rather than "no" when the flag was not carried, so a row from an export without that
// column does not show as read-only.
std::string WritableText(const std::optional<KeptRow>& row) {
    if (!row || (row->known & KeptRow::kWritableKnown) == 0) return {};
    return row->writable ? "yes" : "no";
}

std::string ValueText(const std::optional<KeptRow>& row) { return row ? row->value : ""; }
std::string TypeText(const std::optional<KeptRow>& row) { return row ? row->type : ""; }
std::string NotificationText(const std::optional<KeptRow>& row) {
    return row ? row->notification : "";
}

// A column of an export, found by its header ignoring case; -1 when absent.
int ColumnNamed(const std::vector<std::string>& headers, std::string_view name) {
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (EqualsIgnoreAsciiCase(headers[i], name)) return static_cast<int>(i);
    }
    return -1;
}

// Takes "1", "yes", "true" (any case) and "W"; anything else, an empty cell included, reads as not
// writable.
bool WritableWord(std::string_view text) {
    return text == "1" || EqualsIgnoreAsciiCase(text, "yes") ||
           EqualsIgnoreAsciiCase(text, "true") || text == "W";
}

}  // namespace

const char* ChangeKindName(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Added:
            return "added";
        case ChangeKind::Removed:
            return "removed";
        case ChangeKind::Changed:
            return "changed";
        case ChangeKind::Unchanged:
            return "unchanged";
    }
    // Reached only for a value outside the enumerators.
    return "unchanged";
}

bool PathCovers(std::string_view path, std::string_view name) {
    if (path.empty()) return true;
    // A path ending in a dot is a prefix: "Device.Hosts." covers "Device.Hosts.Host.1.IPAddress",
    // while "Device.Hosts" covers only itself.
    if (path.back() == '.') return name.substr(0, path.size()) == path;
    return name == path;
}

std::vector<RowChange> CompareReads(const std::vector<KeptRow>& before,
                                    const std::vector<KeptRow>& after,
                                    const CompareOptions& options) {
    // A name must lie within both reads' paths; a name that only one read asked for is outside the
    // overlap and left out.
    auto wanted = [&options](const KeptRow& row) {
        if (options.ignoreCounters && IsCounterName(row.name)) return false;
        return PathCovers(options.beforePath, row.name) && PathCovers(options.afterPath, row.name);
    };
    // The first row of each name counts, as the results list's lookups do.
    std::unordered_map<std::string_view, std::size_t> afterIndex;
    afterIndex.reserve(after.size());
    // try_emplace keeps the first index of a repeated name. The keys are views into before and
    // after, which outlive the maps.
    for (std::size_t i = 0; i < after.size(); ++i) afterIndex.try_emplace(after[i].name, i);
    std::unordered_map<std::string_view, std::size_t> beforeIndex;
    beforeIndex.reserve(before.size());
    for (std::size_t i = 0; i < before.size(); ++i) beforeIndex.try_emplace(before[i].name, i);

    // Each entry sorts by (place in the newer read, then order of removal
    // after that place); a removed row takes the place of the last row
    // before it that is still there.
    struct Placed {
        std::int64_t anchor;
        std::size_t order;
        RowChange change;
    };
    std::vector<Placed> placed;
    std::size_t removedOrder = 1;
    // -1 sorts removed rows that precede every surviving row to the very front.
    std::int64_t anchor = -1;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const KeptRow& row = before[i];
        // Later copies of a repeated name are skipped.
        if (beforeIndex.at(row.name) != i) continue;
        const auto found = afterIndex.find(row.name);
        if (found != afterIndex.end()) {
            // Set even for rows that are not wanted, so a removed row's place follows the newer
            // read as a whole.
            anchor = static_cast<std::int64_t>(found->second);
            continue;
        }
        if (!wanted(row)) continue;
        RowChange change;
        change.kind = ChangeKind::Removed;
        change.name = row.name;
        change.before = row;
        // Example: before A, B, C and after A, C, D. B is removed after A, which sits at 0 in the
        // newer read, so B gets (0,1); A, C and D get (0,0), (1,0) and (2,0), and the sort yields
        // A, B, C, D.
        placed.push_back({anchor, removedOrder++, std::move(change)});
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        const KeptRow& row = after[i];
        if (afterIndex.at(row.name) != i || !wanted(row)) continue;
        RowChange change;
        change.name = row.name;
        change.after = row;
        if (const auto found = beforeIndex.find(row.name); found != beforeIndex.end()) {
            change.before = before[found->second];
            Classify(change);
            // Unchanged rows are dropped here unless keepUnchanged asks for them.
            if (change.kind == ChangeKind::Unchanged && !options.keepUnchanged) continue;
        } else {
            change.kind = ChangeKind::Added;
        }
        placed.push_back({static_cast<std::int64_t>(i), 0, std::move(change)});
    }
    // Rows of the newer read carry order 0 and removed rows 1 upward, so at a shared anchor the
    // surviving row comes first and removed rows keep their old order.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.anchor != b.anchor ? a.anchor < b.anchor : a.order < b.order;
    });
    std::vector<RowChange> changes;
    changes.reserve(placed.size());
    for (Placed& each : placed) changes.push_back(std::move(each.change));
    return changes;
}

bool AnyDifference(const std::vector<RowChange>& changes) {
    return std::any_of(changes.begin(), changes.end(),
                       [](const RowChange& c) { return c.kind != ChangeKind::Unchanged; });
}

std::vector<std::string> DifferenceHeaders() {
    return {"Change",   "Name",         "Old Value",    "New Value",        "Old Type",
            "New Type", "Old Writable", "New Writable", "Old Notification", "New Notification"};
}

std::vector<std::string> DifferenceCells(const RowChange& change) {
    return {ChangeKindName(change.kind),     change.name,
            ValueText(change.before),        ValueText(change.after),
            TypeText(change.before),         TypeText(change.after),
            WritableText(change.before),     WritableText(change.after),
            NotificationText(change.before), NotificationText(change.after)};
}

bool RowsFromExport(std::string_view text, char separator, std::vector<KeptRow>& rows,
                    std::string* error) {
    rows.clear();
    std::vector<std::vector<std::string>> records;
    // SplitDelimited sets error itself when the text cannot be split.
    if (!SplitDelimited(text, separator, records, error)) return false;
    if (records.empty()) {
        if (error) *error = "the file is empty";
        return false;
    }
    const std::vector<std::string>& headers = records.front();
    const int name = ColumnNamed(headers, "Name");
    if (name < 0) {
        if (error) *error = "its first line names no \"Name\" column";
        return false;
    }
    const int value = ColumnNamed(headers, "Value");
    const int type = ColumnNamed(headers, "Type");
    const int writable = ColumnNamed(headers, "Writable");
    const int notification = ColumnNamed(headers, "Notification");
    const int access = ColumnNamed(headers, "AccessList");
    // Computed once from the header, so every row of a file has the same known fields; either
    // attribute column marks the attributes known.
    std::uint8_t known = 0;
    if (value >= 0) known |= KeptRow::kValueKnown;
    if (type >= 0) known |= KeptRow::kTypeKnown;
    if (writable >= 0) known |= KeptRow::kWritableKnown;
    if (notification >= 0 || access >= 0) known |= KeptRow::kAttributesKnown;
    // records is not empty here, so the subtraction cannot wrap.
    rows.reserve(records.size() - 1);
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string>& record = records[r];
        // A missing column (-1), or a record shorter than the header, gives an empty cell.
        auto cell = [&record](int column) -> std::string {
            return column >= 0 && static_cast<std::size_t>(column) < record.size()
                       ? record[static_cast<std::size_t>(column)]
                       : std::string();
        };
        // A blank line is no parameter.
        if (record.size() == 1 && record.front().empty()) continue;
        KeptRow row;
        row.name = cell(name);
        row.value = cell(value);
        row.type = cell(type);
        row.writable = WritableWord(cell(writable));
        row.notification = cell(notification);
        row.accessList = cell(access);
        // Example: a file with only Name and Value gives rows whose type, writable flag and
        // attributes take no part in a comparison.
        row.known = known;
        rows.push_back(std::move(row));
    }
    return true;
}

std::uint64_t RawSize(const std::vector<KeptRow>& rows) {
    std::uint64_t bytes = 0;
    for (const KeptRow& row : rows) {
        // Each row adds the sizes of its five texts plus 1: a row named "A.B" with value "1" and
        // nothing else counts 5.
        bytes += row.name.size() + row.value.size() + row.type.size() + row.notification.size() +
                 row.accessList.size() + 1;
    }
    return bytes;
}

}  // namespace halyard
