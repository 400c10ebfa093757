/*
 * Keeps the results rows behind one mutex: each public member locks and then calls a Locked
 * helper, so the helpers can call each other without locking again. Rows live in rows_.
 * firstRowByName_, a NameIndex, maps each case-folded name to the first row that has it. indexed_
 * marks, per row, whether that row is the one the index holds. Each change to the rows bumps
 * version_; sort reorders the rows and then rebuilds the index.
 */
#include "controls/ResultsTable.h"

#include <algorithm>

namespace halyard {

namespace {
// Only this many leading bytes count for ordering, both in SortCompare and in sort's folded keys,
// so texts that differ only after byte 259 compare equal.
constexpr std::size_t kSortCompareLength = 259;
}  // namespace

int SortCompare(std::string_view a, std::string_view b) {
    a = a.substr(0, std::min(a.size(), kSortCompareLength));
    b = b.substr(0, std::min(b.size(), kSortCompareLength));
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = FoldAsciiByte(static_cast<unsigned char>(a[i]));
        const int cb = FoldAsciiByte(static_cast<unsigned char>(b[i]));
        // The difference of the folded bytes: "a" against "B" folds to 'a' against 'b' and gives
        // -1.
        if (ca != cb) return ca - cb;
    }
    if (a.size() == b.size()) return 0;
    // Equal up to the shorter length, so the prefix sorts first: "Dev" comes before "device".
    return a.size() < b.size() ? -1 : 1;
}

std::size_t ResultsTable::rowCount() const {
    std::lock_guard lock(mutex_);
    return rows_.size();
}

ResultRow ResultsTable::row(std::size_t index) const {
    std::lock_guard lock(mutex_);
    // An index out of range gives an empty row rather than failing.
    return index < rows_.size() ? rows_[index] : ResultRow{};
}

std::vector<ResultRow> ResultsTable::rows() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so the caller can use it while the listener thread
    // keeps changing the table.
    return rows_;
}

std::optional<std::size_t> ResultsTable::findRow(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return findRowLocked(name);
}

std::optional<std::size_t> ResultsTable::findRowExact(std::string_view name) const {
    std::lock_guard lock(mutex_);
    // Exact matches are folded matches, so the index narrows the scan's start.
    const auto first = findRowLocked(name);
    if (!first) return std::nullopt;
    // Rows before the first folded match cannot match exactly. A later row whose name differs only
    // in case may still be the exact one, so the scan runs on from there.
    for (std::size_t i = *first; i < rows_.size(); ++i) {
        if (rows_[i].name == name) return i;
    }
    return std::nullopt;
}

std::size_t ResultsTable::appendRow(std::string name, std::string value) {
    std::lock_guard lock(mutex_);
    return appendRowLocked(std::move(name), std::move(value));
}

void ResultsTable::setValue(std::size_t index, std::string value) {
    std::lock_guard lock(mutex_);
    setValueLocked(index, std::move(value));
}

void ResultsTable::setWritable(std::size_t index) {
    std::lock_guard lock(mutex_);
    setWritableLocked(index);
}

void ResultsTable::clear() {
    std::lock_guard lock(mutex_);
    firstRowByName_.clear();
    rows_.clear();
    indexed_.clear();
    // No rows remain, so the sequential guess starts again at row 0.
    nextGuess_ = 0;
    ++version_;
}

void ResultsTable::sort(int column, bool ascending) {
    std::lock_guard lock(mutex_);
    // Each text is folded once, to the length SortCompare looks at, into one
    // buffer, so every comparison is a plain byte comparison (the order
    // SortCompare gives) with no allocation; the row index breaks ties, so
    // equal texts keep their order.
    struct Key {
        std::size_t offset;
        std::size_t length;
        std::size_t index;
    };
    auto textOf = [column](const ResultRow& r) -> std::string_view {
        const std::string& text = column == 1 ? r.value : r.name;
        return std::string_view(text).substr(0, std::min(text.size(), kSortCompareLength));
    };
    std::size_t total = 0;
    for (const ResultRow& r : rows_) total += textOf(r).size();
    // One buffer holds every folded key; each Key is an offset and length into it, so the
    // comparator slices it without allocating.
    std::string folded(total, '\0');
    std::vector<Key> keys;
    keys.reserve(rows_.size());
    std::size_t offset = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const std::string_view text = textOf(rows_[i]);
        keys.push_back({offset, text.size(), i});
        for (char c : text)
            folded[offset++] = static_cast<char>(FoldAsciiByte(static_cast<unsigned char>(c)));
    }
    const std::string_view all(folded);
    std::sort(keys.begin(), keys.end(), [&all, ascending](const Key& a, const Key& b) {
        const int c = all.substr(a.offset, a.length).compare(all.substr(b.offset, b.length));
        // Descending order reverses only the text order. Ties still go by original index, so equal
        // texts keep their order in both directions.
        if (c != 0) return ascending ? c < 0 : c > 0;
        return a.index < b.index;
    });
    std::vector<ResultRow> sorted;
    sorted.reserve(rows_.size());
    // Moves each row once, in key order; rows_ holds moved-from entries only until it is replaced
    // on the next line.
    for (const Key& key : keys) sorted.push_back(std::move(rows_[key.index]));
    rows_ = std::move(sorted);
    // Sorting changed every row number, so the index is built again from the new order and the
    // guess is reset.
    rebuildIndexLocked();
    ++version_;
}

std::uint64_t ResultsTable::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

std::optional<std::size_t> ResultsTable::findRowLocked(std::string_view name) const {
    return firstRowByName_.lookup(name, rows_).row;
}

std::size_t ResultsTable::appendRowLocked(std::string name, std::string value) {
    // The probe is taken before the row is added. A name already present keeps its index entry at
    // the earlier row, and the new row is only appended.
    const NameIndex::Probe probe = firstRowByName_.lookup(name, rows_);
    pushRowLocked(ResultRow{std::move(name), std::move(value), false}, probe);
    return rows_.size() - 1;
}

std::size_t ResultsTable::findOrAppendRowLocked(std::string_view name) {
    // Fast path for a reply that lists names in the same order as the rows already held: the row
    // after the last one found is tried first. After a hit on row 4, a match on row 5 skips the
    // hash lookup.
    const std::size_t guess = nextGuess_;
    // The guess must be the indexed row for its name. Otherwise a later duplicate could be
    // returned in place of the first row with that name.
    if (guess < rows_.size() && indexed_[guess] && EqualsIgnoreAsciiCase(rows_[guess].name, name)) {
        nextGuess_ = guess + 1;
        return guess;
    }
    const NameIndex::Probe probe = firstRowByName_.lookup(name, rows_);
    if (probe.row) {
        nextGuess_ = *probe.row + 1;
        return *probe.row;
    }
    // Not found: a new row with an empty value is appended and indexed at the free slot the probe
    // found.
    pushRowLocked(ResultRow{std::string(name), {}, false}, probe);
    return rows_.size() - 1;
}

void ResultsTable::pushRowLocked(ResultRow row, const NameIndex::Probe& probe) {
    // A name an earlier row already has stays indexed at that earlier row,
    // the one a scan from the top would find. Each step that fails undoes the
    // ones before it: a row the index cannot find would break lookups.
    indexed_.push_back(probe.row ? 0 : 1);
    try {
        rows_.push_back(std::move(row));
    } catch (...) {
        indexed_.pop_back();
        throw;
    }
    if (!probe.row) {
        try {
            firstRowByName_.insert(probe, rows_.size() - 1);
        } catch (...) {
            rows_.pop_back();
            indexed_.pop_back();
            throw;
        }
    }
    // The guess moves past the new row, so the next name tried first is the one after it.
    nextGuess_ = rows_.size();
    ++version_;
}

void ResultsTable::setValueLocked(std::size_t index, std::string value) {
    // An index out of range is ignored and version_ is left unchanged; setWritableLocked does the
    // same.
    if (index >= rows_.size()) return;
    rows_[index].value = std::move(value);
    ++version_;
}

void ResultsTable::setWritableLocked(std::size_t index) {
    if (index >= rows_.size()) return;
    rows_[index].writable = true;
    ++version_;
}

void ResultsTable::reserveLocked(std::size_t more) {
    // Reserves the rows, the marks and the index for the same total, so a batch of `more` appends
    // needs no growth partway through.
    rows_.reserve(rows_.size() + more);
    indexed_.reserve(rows_.size() + more);
    firstRowByName_.reserve(rows_.size() + more);
}

void ResultsTable::rebuildIndexLocked() {
    indexed_ = firstRowByName_.rebuild(rows_);
    nextGuess_ = 0;
}

}  // namespace halyard
