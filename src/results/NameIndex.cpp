/*
 * Case-insensitive hash index from a row's name to its position in Rows, using linear probing over
 * a power-of-two slot table. lookup returns either the matching row or the empty slot where the
 * name would go, and insert takes that probe so the search isn't repeated; the probe's slot is
 * only valid while the table is unchanged since that lookup. Slots keep the low 32 bits of the
 * hash and a 32-bit row number, with kEmpty marking a free slot. rebuild makes a new index and
 * reports which rows were indexed.
 */
#include "results/NameIndex.h"

#include <stdexcept>

#include "util/AsciiCase.h"

namespace halyard {

namespace {
constexpr std::size_t kMinSlots = 16;

// Slots for `names` names with at most half the slots used.
std::size_t SlotsFor(std::size_t names) {
    std::size_t slotCount = kMinSlots;
    while (slotCount < names * 2) slotCount *= 2;
    return slotCount;
}
}  // namespace

NameIndex::Probe NameIndex::lookup(std::string_view name, const Rows& rows) const {
    return lookup(name, HashIgnoreAsciiCase(name), rows);
}

NameIndex::Probe NameIndex::lookup(std::string_view name, std::size_t fullHash,
                                   const Rows& rows) const {
    Probe probe{fullHash, 0, std::nullopt};
    if (slots_.empty()) return probe;
    const std::size_t mask = slots_.size() - 1;
    const auto hash = static_cast<std::uint32_t>(probe.hash);
    // Masking by size minus one works because the slot count stays a power of two, and the loop
    // ends because at least half the slots are empty.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.row == kEmpty) {
            probe.slot = i;
            return probe;
        }
        // The stored hash is compared first to skip most string comparisons; the name text decides
        // equality.
        if (slot.hash == hash && EqualsIgnoreAsciiCase(rows[slot.row].nameText(), name)) {
            probe.row = slot.row;
            return probe;
        }
    }
}

// Touches the first slot a lookup with this hash will read, so its memory fetch can overlap other
// work.
void NameIndex::prefetch(std::size_t fullHash) const {
    if (slots_.empty()) return;
    const auto hash = static_cast<std::uint32_t>(fullHash);
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

void NameIndex::insert(const Probe& probe, std::size_t row) {
    // Row numbers must stay below kEmpty, which marks a free slot.
    if (row >= kEmpty) throw std::length_error("too many rows for the name index");
    const auto hash = static_cast<std::uint32_t>(probe.hash);
    const auto row32 = static_cast<std::uint32_t>(row);
    // At most half the slots are used, so probes stay short and end.
    if ((used_ + 1) * 2 > slots_.size()) {
        growTo(slots_.empty() ? kMinSlots : slots_.size() * 2);
        place(hash, row32);
    } else {
        slots_[probe.slot] = Slot{row32, hash};
    }
    ++used_;
}

void NameIndex::clear() {
    slots_ = {};
    used_ = 0;
}

void NameIndex::reserve(std::size_t names) {
    const std::size_t slotCount = SlotsFor(names);
    if (slotCount > slots_.size()) growTo(slotCount);
}

std::vector<std::uint8_t> NameIndex::rebuild(const Rows& rows) {
    // Sized up front, so only these allocations can fail, and they fail
    // before the old index is given up.
    NameIndex fresh;
    fresh.growTo(SlotsFor(rows.size()));
    std::vector<std::uint8_t> indexed(rows.size(), 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Probe probe = fresh.lookup(rows[i].nameText(), rows);
        // A name already indexed keeps its first row, and later duplicates stay out, marked 0.
        if (probe.row) continue;
        fresh.insert(probe, i);
        indexed[i] = 1;
    }
    *this = std::move(fresh);
    return indexed;
}

void NameIndex::place(std::uint32_t hash, std::uint32_t row) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].row != kEmpty) i = (i + 1) & mask;
    slots_[i] = Slot{row, hash};
}

void NameIndex::growTo(std::size_t slotCount) {
    // The new empty table is swapped in, and the old entries are placed again by their stored
    // hash, without reading the names.
    std::vector<Slot> old(slotCount);
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.row != kEmpty) place(slot.hash, slot.row);
    }
}

}  // namespace halyard
