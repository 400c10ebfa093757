#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "util/AsciiCase.h"
#include "util/TextArena.h"

namespace halyard {

// What reading a reply does to the results table and the type map, kept
// aside until the whole reply has been read: a reply read a slice at a time
// that turns out not to be XML halfway must change nothing. Takes the calls a
// reply reader makes on a table editor and a type map writer.
//
// Each slice is parsed in a copy (see readingCopy); a text read from the copy
// that stands in the body unchanged (no reference decoded in it) is kept as
// a view of the body, any other text is copied.
class StagedRows {
  public:
    struct Row {
        const char* name;
        const char* value;
        const char* type;
        std::uint32_t nameSize;
        std::uint32_t valueSize;
        std::uint32_t typeSize;
        bool appended;  // a row of its own, not the first of its name
        bool writable;
        bool hasValue;
        bool hasType;
        std::size_t hash;  // HashIgnoreAsciiCase(name)

        std::string_view nameText() const { return {name, nameSize}; }
        std::string_view valueText() const { return {value, valueSize}; }
        std::string_view typeText() const { return {type, typeSize}; }
    };

    explicit StagedRows(std::string_view body) : body_(body) {}
    // The same, staging into `room`, the rows' storage from an earlier
    // reply (see takeRoom): memory the process has touched already.
    StagedRows(std::string_view body, std::vector<Row>&& room)
        : body_(body), rows_(std::move(room)) {
        rows_.clear();
    }

    // The texts read next come from `copy`, a copy of the body's bytes from
    // `bodyOffset` on.
    void readingCopy(std::string_view copy, std::size_t bodyOffset) {
        copy_ = copy;
        copyOffset_ = bodyOffset;
    }

    // As the table editor's: a staged row stands for the table's row of
    // this name, found or added when the rows are applied.
    std::size_t findOrAppendRow(std::string_view name) {
        return findOrAppendRow(name, HashIgnoreAsciiCase(name));
    }
    std::size_t findOrAppendRow(std::string_view name, std::size_t hash) {
        return add(name, hash, false);
    }
    std::size_t appendRow(std::string_view name, std::string_view value = {});
    void setWritable(std::size_t row) { rows_[row].writable = true; }
    void setValue(std::size_t row, std::string_view value);

    // As the type map writer's: the type of the row whose value was set last,
    // which is the one of this name.
    void set(std::string_view, std::string_view type);
    void set(std::string_view name, std::string_view type, std::size_t) { set(name, type); }

    // Room for `count` rows in all, so that a large reply is not copied
    // again and again as it grows.
    void reserve(std::size_t count) { rows_.reserve(count); }
    const std::vector<Row>& rows() const { return rows_; }
    // The rows' storage, emptied, for the next reply; none is left here.
    std::vector<Row> takeRoom() {
        rows_.clear();
        return std::move(rows_);
    }

  private:
    std::size_t add(std::string_view name, std::size_t hash, bool appended);
    // `text` as the row keeps it: a view of the body where it stands there.
    std::string_view keep(std::string_view text);

    std::string_view body_;
    std::string_view copy_;
    std::size_t copyOffset_ = 0;
    std::vector<Row> rows_;
    std::optional<std::size_t> lastValueRow_;
    TextArena copies_;
};

}  // namespace halyard
