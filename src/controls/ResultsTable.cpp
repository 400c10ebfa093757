#include "controls/ResultsTable.h"

#include <algorithm>

namespace halyard {

namespace {
constexpr std::size_t kSortCompareLength = 259;

unsigned char FoldByte(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
}  // namespace

std::string FoldAsciiCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
    return folded;
}

int SortCompare(std::string_view a, std::string_view b) {
    a = a.substr(0, std::min(a.size(), kSortCompareLength));
    b = b.substr(0, std::min(b.size(), kSortCompareLength));
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = FoldByte(static_cast<unsigned char>(a[i]));
        const int cb = FoldByte(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::size_t ResultsTable::rowCount() const {
    std::lock_guard lock(mutex_);
    return rows_.size();
}

ResultRow ResultsTable::row(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return index < rows_.size() ? rows_[index] : ResultRow{};
}

std::vector<ResultRow> ResultsTable::rows() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

std::optional<std::size_t> ResultsTable::findRow(std::string_view name) const {
    const std::string key = FoldAsciiCase(name);
    std::lock_guard lock(mutex_);
    auto it = firstRowByFoldedName_.find(key);
    if (it == firstRowByFoldedName_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::size_t> ResultsTable::findRowExact(std::string_view name) const {
    std::lock_guard lock(mutex_);
    // Exact matches are folded matches, so the index narrows the scan's start.
    auto it = firstRowByFoldedName_.find(FoldAsciiCase(name));
    if (it == firstRowByFoldedName_.end()) return std::nullopt;
    for (std::size_t i = it->second; i < rows_.size(); ++i) {
        if (rows_[i].name == name) return i;
    }
    return std::nullopt;
}

std::size_t ResultsTable::appendRow(std::string name, std::string value) {
    std::string key = FoldAsciiCase(name);
    std::lock_guard lock(mutex_);
    const std::size_t index = rows_.size();
    rows_.push_back(ResultRow{std::move(name), std::move(value), false});
    firstRowByFoldedName_.try_emplace(std::move(key), index);
    ++version_;
    return index;
}

void ResultsTable::setValue(std::size_t index, std::string value) {
    std::lock_guard lock(mutex_);
    if (index >= rows_.size()) return;
    rows_[index].value = std::move(value);
    ++version_;
}

void ResultsTable::setWritable(std::size_t index) {
    std::lock_guard lock(mutex_);
    if (index >= rows_.size()) return;
    rows_[index].writable = true;
    ++version_;
}

void ResultsTable::clear() {
    std::lock_guard lock(mutex_);
    rows_.clear();
    firstRowByFoldedName_.clear();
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
    std::string folded(total, '\0');
    std::vector<Key> keys;
    keys.reserve(rows_.size());
    std::size_t offset = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const std::string_view text = textOf(rows_[i]);
        keys.push_back({offset, text.size(), i});
        for (char c : text)
            folded[offset++] = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
    }
    const std::string_view all(folded);
    std::sort(keys.begin(), keys.end(), [&all, ascending](const Key& a, const Key& b) {
        const int c = all.substr(a.offset, a.length).compare(all.substr(b.offset, b.length));
        if (c != 0) return ascending ? c < 0 : c > 0;
        return a.index < b.index;
    });
    std::vector<ResultRow> sorted;
    sorted.reserve(rows_.size());
    std::vector<std::size_t> newPosition(rows_.size());
    for (const Key& key : keys) {
        newPosition[key.index] = sorted.size();
        sorted.push_back(std::move(rows_[key.index]));
    }
    rows_ = std::move(sorted);
    // The first row of a name moves to its new place without rehashing when
    // it stays the first: always when sorting by name (equal names keep their
    // order), and when every name is unique.
    if (column != 1 || firstRowByFoldedName_.size() == rows_.size()) {
        for (auto& entry : firstRowByFoldedName_) entry.second = newPosition[entry.second];
    } else {
        rebuildIndexLocked();
    }
    ++version_;
}

std::uint64_t ResultsTable::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

void ResultsTable::rebuildIndexLocked() {
    firstRowByFoldedName_.clear();
    firstRowByFoldedName_.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        firstRowByFoldedName_.try_emplace(FoldAsciiCase(rows_[i].name), i);
    }
}

}  // namespace halyard
