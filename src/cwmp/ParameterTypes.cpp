#include "cwmp/ParameterTypes.h"

#include <algorithm>
#include <stdexcept>

#include "util/AsciiCase.h"

namespace halyard {

namespace {

constexpr std::size_t kMinSlots = 16;
// Few devices use more than a dozen type texts; these are tried one by one
// before the hash map, which is cheaper for the handful a reply repeats.
constexpr std::size_t kTypesScanned = 8;

// Slots for `names` names with at most half the slots used.
std::size_t SlotsFor(std::size_t names) {
    std::size_t slotCount = kMinSlots;
    while (slotCount < names * 2) slotCount *= 2;
    return slotCount;
}

}  // namespace

std::optional<std::string> ParameterTypes::find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    if (slots_.empty()) return std::nullopt;
    const auto hash = static_cast<std::uint32_t>(HashIgnoreAsciiCase(name));
    const Slot& slot = slots_[probeLocked(name, hash)];
    if (slot.entry == kFree) return std::nullopt;
    return typeTexts_[entries_[slot.entry].type].text;
}

void ParameterTypes::setLocked(std::string_view name, std::string_view type, std::size_t fullHash) {
    // Everything that can fail (growing, storing texts) happens before the
    // entry changes, so a failed set leaves the map as it was.
    const std::uint32_t number = internLocked(type);
    try {
        if ((entries_.size() + 1) * 2 > slots_.size()) growLocked(SlotsFor(entries_.size() + 1));
        const auto hash = static_cast<std::uint32_t>(fullHash);
        Slot& slot = slots_[probeLocked(name, hash)];
        if (slot.entry != kFree) {
            std::uint32_t& old = entries_[slot.entry].type;
            releaseLocked(old);
            old = number;
            return;
        }
        if (entries_.size() >= kFree) throw std::length_error("too many parameter names");
        entries_.push_back(Entry{names_.store(name), number});
        slot = Slot{static_cast<std::uint32_t>(entries_.size() - 1), hash};
        if (name.ends_with('.')) ++objectNames_;
    } catch (...) {
        releaseLocked(number);
        throw;
    }
}

void ParameterTypes::reserveLocked(std::size_t more) {
    const std::size_t slotCount = SlotsFor(entries_.size() + more);
    if (slotCount > slots_.size()) growLocked(slotCount);
    entries_.reserve(entries_.size() + more);
}

void ParameterTypes::prefetchLocked(std::size_t fullHash) const {
    if (slots_.empty()) return;
    const auto hash = static_cast<std::uint32_t>(fullHash);
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

std::size_t ParameterTypes::probeLocked(std::string_view name, std::uint32_t hash) const {
    // At most half the slots are used, so a probe ends at a free slot soon.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.entry == kFree) return i;
        if (slot.hash == hash && entries_[slot.entry].name == name) return i;
    }
}

void ParameterTypes::growLocked(std::size_t slotCount) {
    std::vector<Slot> old(slotCount);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.entry == kFree) continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].entry != kFree) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

std::uint32_t ParameterTypes::internLocked(std::string_view type) {
    std::uint32_t number = kFree;
    const std::size_t scanned = std::min(typeTexts_.size(), kTypesScanned);
    for (std::uint32_t i = 0; i < scanned; ++i) {
        if (typeTexts_[i].uses != 0 && typeTexts_[i].text == type) {
            number = i;
            break;
        }
    }
    if (number == kFree && typeTexts_.size() > kTypesScanned) {
        if (auto it = typeNumbers_.find(type); it != typeNumbers_.end()) number = it->second;
    }
    if (number == kFree) number = addTypeLocked(type);
    ++typeTexts_[number].uses;
    return number;
}

std::uint32_t ParameterTypes::addTypeLocked(std::string_view type) {
    if (freeTypes_.empty()) {
        // Room for every number to be free at once: releasing one never allocates.
        freeTypes_.reserve(typeTexts_.size() + 1);
        typeTexts_.emplace_back();
        freeTypes_.push_back(static_cast<std::uint32_t>(typeTexts_.size() - 1));
    }
    const std::uint32_t number = freeTypes_.back();
    typeTexts_[number].text.assign(type);
    typeNumbers_.emplace(typeTexts_[number].text, number);
    freeTypes_.pop_back();
    return number;
}

void ParameterTypes::releaseLocked(std::uint32_t type) {
    if (--typeTexts_[type].uses != 0) return;
    typeNumbers_.erase(typeTexts_[type].text);
    typeTexts_[type].text.clear();
    freeTypes_.push_back(type);
}

}  // namespace halyard
