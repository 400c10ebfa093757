#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "controls/ResultRow.h"

namespace halyard {

// For each distinct name (ASCII letter case ignored) the first row that has
// it, so a lookup gives what a scan from the top would give. It keeps row
// numbers and hashes, never a copy of a name: the rows are passed in.
//
// Open addressing with linear probing over a power-of-two slot array: a
// lookup in a large reply typically touches one slot and one row, and a row
// costs 32 bytes of index and no allocation of its own. (A std::unordered_set
// of row numbers, tried first, took a node per row and a division per probe;
// lookups took about twice as long.)
class NameIndex {
public:
    using Rows = std::vector<ResultRow>;

    // Where a lookup ended: the row found, or the free slot for the name.
    struct Probe {
        std::size_t hash = 0;
        std::size_t slot = 0;
        std::optional<std::size_t> row;
    };

    Probe lookup(std::string_view name, const Rows& rows) const;
    // Records `row` for a name that `probe` (the last lookup, with no change
    // since) did not find.
    void insert(const Probe& probe, std::size_t row);
    void clear();
    // Makes room for `names` distinct names without growing again.
    void reserve(std::size_t names);
    // Indexes all rows anew, after they were reordered.
    void rebuild(const Rows& rows);

private:
    static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
    struct Slot {
        std::size_t hash = 0;
        std::size_t row = kEmpty;
    };

    void place(std::size_t hash, std::size_t row);
    void growTo(std::size_t slotCount);

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace halyard
