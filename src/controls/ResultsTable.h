#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halyard {

struct ResultRow {
    std::string name;
    std::string value;
    bool writable = false;  // the writable mark

    bool operator==(const ResultRow&) const = default;
};

// The results list's data: rows of (name, value, writable mark). Filled by the
// listener thread while the window reads it, so every member locks. A
// case-insensitive (ASCII) name index answers "the first row whose name equals
// this, ignoring case" without a scan, giving the row a top-down scan would.
class ResultsTable {
public:
    std::size_t rowCount() const;
    ResultRow row(std::size_t index) const;
    std::vector<ResultRow> rows() const;

    // First row whose name equals `name` ignoring ASCII letter case.
    std::optional<std::size_t> findRow(std::string_view name) const;
    // First row whose name equals `name` exactly.
    std::optional<std::size_t> findRowExact(std::string_view name) const;

    std::size_t appendRow(std::string name, std::string value = {});
    void setValue(std::size_t index, std::string value);
    void setWritable(std::size_t index);
    void clear();

    // Sorts by column 0 (name) or 1 (value) with the case-insensitive
    // comparison of SortCompare; equal texts keep their order.
    void sort(int column, bool ascending);

    // Grows with every change, so a view can tell cheaply whether to refresh.
    std::uint64_t version() const;

private:
    void rebuildIndexLocked();

    mutable std::mutex mutex_;
    std::vector<ResultRow> rows_;
    std::unordered_map<std::string, std::size_t> firstRowByFoldedName_;
    std::uint64_t version_ = 0;
};

// Case-insensitive comparison of the first 259 bytes, as the C library's
// strcasecmp does: ASCII capitals taken as small letters, other bytes by their
// unsigned value, a prefix before the longer text. <0, 0 or >0.
int SortCompare(std::string_view a, std::string_view b);

// ASCII lower-casing, the fold used by the name index.
std::string FoldAsciiCase(std::string_view text);

}  // namespace halyard
