#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "results/StoredRow.h"

namespace halyard {

// For each distinct name (ASCII letter case ignored) the first row that has
// it, so a lookup gives what a scan from the top would give. It keeps row
// numbers and hashes, never a copy of a name: the rows are passed in.
//
// Open addressing with linear probing over a power-of-two slot array: a
// lookup in a large reply typically touches one slot and one row, and a row
// costs 16 to 32 bytes of index and no allocation of its own. (A std::unordered_set
// of row numbers, tried first, took a node per row and a division per probe;
// lookups took about twice as long.) A slot is a row number and the low half
// of the name's hash, 8 bytes, so the slots of a 100,000-row reply take 2 MB
// and more of them stay in cache.
class NameIndex {
  public:
    using Rows = std::vector<StoredRow>;

    // Where a lookup ended: the row found, or the free slot for the name.
    struct Probe {
        std::size_t hash = 0;
        std::size_t slot = 0;
        std::optional<std::size_t> row;
    };

    Probe lookup(std::string_view name, const Rows& rows) const;
    // The same, for a caller that has HashIgnoreAsciiCase(name) at hand.
    Probe lookup(std::string_view name, std::size_t hash, const Rows& rows) const;
    // Starts loading the slot where a lookup of the name with this
    // HashIgnoreAsciiCase begins, so that a lookup a little later finds it in cache.
    void prefetch(std::size_t hash) const;
    // Records `row` for a name that `probe` (the last lookup, with no change
    // since) did not find.
    void insert(const Probe& probe, std::size_t row);
    void clear();
    // Makes room for `names` distinct names without growing again.
    void reserve(std::size_t names);
    // Indexes all rows anew, after they were reordered; tells for each row
    // whether it is the one indexed for its name (1) or a later one (0).
    std::vector<std::uint8_t> rebuild(const Rows& rows);

  private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        std::uint32_t row = kEmpty;
        std::uint32_t hash = 0;  // the low half of the name's hash
    };

    void place(std::uint32_t hash, std::uint32_t row);
    void growTo(std::size_t slotCount);

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace halyard
