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
    auto text = [column](const ResultRow& r) -> const std::string& {
        return column == 1 ? r.value : r.name;
    };
    std::stable_sort(rows_.begin(), rows_.end(), [&](const ResultRow& a, const ResultRow& b) {
        const int c = SortCompare(text(a), text(b));
        return ascending ? c < 0 : c > 0;
    });
    rebuildIndexLocked();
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
