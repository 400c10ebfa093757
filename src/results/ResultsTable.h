#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "results/NameIndex.h"
#include "results/ResultRow.h"
#include "results/StoredRow.h"
#include "util/AsciiCase.h"
#include "util/TextArena.h"

namespace halyard {

// The results list's data: rows of (name, value, writable mark). Filled by the
// listener thread while the window reads it, so every member locks. A
// case-insensitive (ASCII) name index answers "the first row whose name equals
// this, ignoring case" without a scan, giving the row a top-down scan would.
// Names and values are kept in blocks of text owned by the table, so a large
// reply does not allocate per row; row() and rows() hand out copies.
class ResultsTable {
  public:
    class Editor;

    std::size_t rowCount() const;
    ResultRow row(std::size_t index) const;
    std::vector<ResultRow> rows() const;
    // Hands every row, in order, to visit(name, value, writable) with the
    // table locked throughout: for writers that stream the rows out without
    // copying them. The views are valid during the call only.
    template <class Visit>
    void forEachRow(Visit&& visit) const;
    // The same for the attributes: visit(name, notification, accessList),
    // the texts ResultRow gives.
    template <class Visit>
    void forEachRowAttributes(Visit&& visit) const;

    // First row whose name equals `name` ignoring ASCII letter case.
    std::optional<std::size_t> findRow(std::string_view name) const;
    // First row whose name equals `name` exactly.
    std::optional<std::size_t> findRowExact(std::string_view name) const;

    std::size_t appendRow(std::string_view name, std::string_view value = {});
    void setValue(std::size_t index, std::string_view value);
    void setWritable(std::size_t index);
    // The notification level (0 to kHighestNotificationLevel) and the access
    // list a GetParameterAttributes reported for the row.
    void setAttributes(std::size_t index, int notification, std::string_view accessList);
    void clear();

    // Sorts by column 0 (name) or 1 (value) in the order of SortCompare;
    // equal texts keep their order.
    void sort(int column, bool ascending);
    // Puts the rows back in the order they were added, whatever sorts came
    // since.
    void sortInDeviceOrder();

    // Grows with every change, so a view can tell cheaply whether to refresh.
    std::uint64_t version() const;

    // What a view that reads the rows in place compares to bring itself up
    // to date: how many rows there are, how often rows were removed or
    // reordered (clear, sort), and how often a row's value or mark changed.
    struct ChangeCounts {
        std::size_t rowCount = 0;
        std::uint64_t reorders = 0;
        std::uint64_t cellChanges = 0;
    };
    ChangeCounts changeCounts() const;

    // Hands row `index` to visit(name, value, writable) with the table
    // locked; false, visiting nothing, when there is no such row. The views
    // are valid during the call only.
    template <class Visit>
    bool visitRow(std::size_t index, Visit&& visit) const;
    // The same for its attributes: visit(notification, accessList), the
    // texts ResultRow gives.
    template <class Visit>
    bool visitRowAttributes(std::size_t index, Visit&& visit) const;

    // Runs change(Editor&) with the table locked once. A lookup and the change
    // that uses its row index then see no sort or clear from another thread in
    // between, and a writer filling many rows pays for one lock, not one per field.
    template <class Change>
    void edit(Change&& change);

  private:
    std::optional<std::size_t> findRowLocked(std::string_view name) const;
    std::optional<std::size_t> findRowExactLocked(std::string_view name) const;
    std::size_t appendRowLocked(std::string_view name, std::string_view value);
    std::size_t findOrAppendRowLocked(std::string_view name, std::optional<std::size_t> hash);
    void pushRowLocked(std::string_view name, std::string_view value,
                       const NameIndex::Probe& probe);
    void setValueLocked(std::size_t index, std::string_view value);
    void compactTextsLocked();
    void setWritableLocked(std::size_t index);
    void setAttributesLocked(std::size_t index, int notification, std::string_view accessList);
    ResultRow toRowLocked(const StoredRow& row) const;
    std::string notificationTextLocked(const StoredRow& row) const;
    void rebuildIndexLocked();
    // Puts the row at order[i] in place i (a permutation of the rows).
    void reorderLocked(const std::vector<std::size_t>& order);
    void reserveLocked(std::size_t more);

    mutable std::mutex mutex_;
    std::vector<StoredRow> rows_;
    TextArena texts_;
    // Bytes of texts_ no row refers to any more (values replaced by longer
    // ones); when they outweigh the rest the texts are stored anew, so values
    // set again and again cannot pile up.
    std::size_t unusedTextBytes_ = 0;
    NameIndex firstRowByName_;
    // Per row: 1 when it is the row the index gives for its name. With it the
    // row after the last one found can be taken without a lookup when its
    // name matches, which is the common case of a values reply that lists
    // the names in the order the names reply gave them.
    std::vector<std::uint8_t> indexed_;
    // Per row: its place in the order the rows were added.
    std::vector<std::uint32_t> arrival_;
    std::size_t nextGuess_ = 0;
    // The row with `name` when it is the one at nextGuess_, or just past an
    // object there; none found this way says nothing.
    std::optional<std::size_t> guessRowLocked(std::string_view name) const;
    std::uint64_t version_ = 0;
    std::uint64_t reorders_ = 0;
    std::uint64_t cellChanges_ = 0;
    // The distinct access list texts, each kept once (a device gives the
    // same one or two to every parameter); number 0 is the empty list.
    std::vector<std::string> accessLists_{std::string()};
    std::unordered_map<std::string, std::uint32_t> accessListNumbers_;
};

// The table as seen from inside ResultsTable::edit; valid only there.
class ResultsTable::Editor {
  public:
    std::size_t rowCount() const { return table_.rows_.size(); }
    ResultRow row(std::size_t index) const { return table_.toRowLocked(table_.rows_.at(index)); }
    std::optional<std::size_t> findRow(std::string_view name) const {
        return table_.findRowLocked(name);
    }
    std::optional<std::size_t> findRowExact(std::string_view name) const {
        return table_.findRowExactLocked(name);
    }
    std::size_t appendRow(std::string_view name, std::string_view value = {}) {
        return table_.appendRowLocked(name, value);
    }
    // The first row named `name` (ignoring ASCII case); a new row with that
    // name and an empty value when there is none. One hash, one probe.
    std::size_t findOrAppendRow(std::string_view name) {
        return table_.findOrAppendRowLocked(name, std::nullopt);
    }
    // The same, for a caller that has HashIgnoreAsciiCase(name) at hand.
    std::size_t findOrAppendRow(std::string_view name, std::size_t hash) {
        return table_.findOrAppendRowLocked(name, hash);
    }
    void setValue(std::size_t index, std::string_view value) {
        table_.setValueLocked(index, value);
    }
    void setWritable(std::size_t index) { table_.setWritableLocked(index); }
    void setAttributes(std::size_t index, int notification, std::string_view accessList) {
        table_.setAttributesLocked(index, notification, accessList);
    }
    // A hint that findOrAppendRow of the name with this HashIgnoreAsciiCase
    // follows soon: in a large table that is being appended to, starts
    // loading the index slot it will need.
    void prefetchRow(std::size_t hash) const {
        if (table_.nextGuess_ >= table_.rows_.size()) table_.firstRowByName_.prefetch(hash);
    }
    // Makes room for `more` new rows at once (a hint; rows may still be added
    // beyond it), so a large reply does not regrow rows and index step by step.
    void reserve(std::size_t more) { table_.reserveLocked(more); }

  private:
    friend class ResultsTable;
    explicit Editor(ResultsTable& table) : table_(table) {}
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    ResultsTable& table_;
};

template <class Visit>
void ResultsTable::forEachRow(Visit&& visit) const {
    std::lock_guard lock(mutex_);
    for (const StoredRow& row : rows_) visit(row.nameText(), row.valueText(), row.writable);
}

template <class Visit>
bool ResultsTable::visitRow(std::size_t index, Visit&& visit) const {
    std::lock_guard lock(mutex_);
    if (index >= rows_.size()) return false;
    const StoredRow& row = rows_[index];
    visit(row.nameText(), row.valueText(), row.writable);
    return true;
}

template <class Visit>
void ResultsTable::forEachRowAttributes(Visit&& visit) const {
    std::lock_guard lock(mutex_);
    for (const StoredRow& row : rows_) {
        visit(row.nameText(), std::string_view(notificationTextLocked(row)),
              std::string_view(accessLists_[row.accessList]));
    }
}

template <class Visit>
bool ResultsTable::visitRowAttributes(std::size_t index, Visit&& visit) const {
    std::lock_guard lock(mutex_);
    if (index >= rows_.size()) return false;
    const StoredRow& row = rows_[index];
    visit(std::string_view(notificationTextLocked(row)),
          std::string_view(accessLists_[row.accessList]));
    return true;
}

template <class Change>
void ResultsTable::edit(Change&& change) {
    std::lock_guard lock(mutex_);
    Editor editor(*this);
    std::forward<Change>(change)(editor);
}

// The results list's order, over the first 259 bytes: ASCII capitals taken
// as small letters, other bytes by their unsigned value, a prefix before the
// longer text, and each run of digits by its value (Host.2 before Host.10;
// leading zeros do not count, so 007 and 7 tie). <0, 0 or >0.
int SortCompare(std::string_view a, std::string_view b);

}  // namespace halyard
