#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "util/AsciiCase.h"
#include "util/TextArena.h"

namespace halyard {

// Full parameter name (compared exactly) -> xsi:type of the value last
// reported for it. Lives for the whole program run; nothing removes entries.
//
// A large reply sets a type for every one of its names, so an entry is kept
// small: the name is stored once in an arena (no allocation of its own), the
// type as the number of one of the few distinct type texts; entries are kept
// in the order they came, found through an open-addressing array of 8-byte
// slots, so a new name costs one random access into a small array.
class ParameterTypes {
  public:
    class Writer;

    void set(std::string_view name, std::string_view type) {
        std::lock_guard lock(mutex_);
        setLocked(name, type, HashIgnoreAsciiCase(name));
    }
    std::optional<std::string> find(std::string_view name) const;
    // Makes room for `more` new names at once, so a large reply does not
    // regrow the map again and again while it fills.
    void reserve(std::size_t more) {
        std::lock_guard lock(mutex_);
        reserveLocked(more);
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

    class OrderedReader;

    // Runs change(Writer&) with the map locked once, so a reply that sets
    // many types pays for one lock per run of them, not one per name.
    template <class Change>
    void edit(Change&& change);

  private:
    static constexpr std::uint32_t kFree = UINT32_MAX;
    struct Slot {
        std::uint32_t entry = kFree;
        std::uint32_t hash = 0;  // the low half of the name's hash
    };
    struct Entry {
        std::string_view name;  // in names_
        std::uint32_t type;
    };

    void setLocked(std::string_view name, std::string_view type, std::size_t hash);
    void reserveLocked(std::size_t more);
    void prefetchLocked(std::size_t hash) const;
    std::size_t probeLocked(std::string_view name, std::uint32_t hash) const;
    void growLocked(std::size_t slotCount);
    std::uint32_t internLocked(std::string_view type);
    std::uint32_t addTypeLocked(std::string_view type);
    void releaseLocked(std::uint32_t type);

    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    std::vector<Entry> entries_;
    // Names that end in "." (objects; devices give types to parameters).
    std::size_t objectNames_ = 0;
    TextArena names_;
    // The distinct type texts in use, each with the number of names that have
    // it; a text no name has any more frees its number for the next new text,
    // so types sent over and over for the same names cannot pile up. A deque:
    // the map's views of the texts stay valid as it grows.
    struct TypeText {
        std::string text;
        std::size_t uses = 0;
    };
    std::deque<TypeText> typeTexts_;
    std::vector<std::uint32_t> freeTypes_;
    std::unordered_map<std::string_view, std::uint32_t> typeNumbers_;
};

// Finds types with the map locked for as long as it lives, for a caller that
// asks for many: names asked for in the order their types were first set (as
// the rows of a read come) cost a comparison each instead of a lookup. Like
// every holder of both locks, take the table's first.
class ParameterTypes::OrderedReader {
  public:
    explicit OrderedReader(const ParameterTypes& types) : types_(types), lock_(types.mutex_) {}

    // The type of `name`; empty when it has none. Valid while this lives.
    std::string_view find(std::string_view name) {
        const auto& entries = types_.entries_;
        if (next_ < entries.size() && entries[next_].name == name) {
            return types_.typeTexts_[entries[next_++].type].text;
        }
        if (types_.slots_.empty()) return {};
        // A table lists its objects between the parameters; a map that has
        // no object names answers them without a lookup each.
        if (types_.objectNames_ == 0 && name.ends_with('.')) return {};
        const auto hash = static_cast<std::uint32_t>(HashIgnoreAsciiCase(name));
        const Slot& slot = types_.slots_[types_.probeLocked(name, hash)];
        if (slot.entry == kFree) return {};
        next_ = slot.entry + 1;
        return types_.typeTexts_[entries[slot.entry].type].text;
    }

  private:
    const ParameterTypes& types_;
    std::unique_lock<std::mutex> lock_;
    std::size_t next_ = 0;
};

// The map as seen from inside ParameterTypes::edit; valid only there.
class ParameterTypes::Writer {
  public:
    void set(std::string_view name, std::string_view type) {
        types_.setLocked(name, type, HashIgnoreAsciiCase(name));
    }
    // The same, for a caller that has HashIgnoreAsciiCase(name) at hand.
    void set(std::string_view name, std::string_view type, std::size_t hash) {
        types_.setLocked(name, type, hash);
    }
    // A hint that set() of the name with this HashIgnoreAsciiCase follows
    // soon: starts loading its slot.
    void prefetch(std::size_t hash) const { types_.prefetchLocked(hash); }

  private:
    friend class ParameterTypes;
    explicit Writer(ParameterTypes& types) : types_(types) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    ParameterTypes& types_;
};

template <class Change>
void ParameterTypes::edit(Change&& change) {
    std::lock_guard lock(mutex_);
    Writer writer(*this);
    std::forward<Change>(change)(writer);
}

}  // namespace halyard
