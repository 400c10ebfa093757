#include "results/ResultsTable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "results/Notification.h"

namespace halyard {

namespace {
constexpr std::size_t kSortCompareLength = 259;
// Unused text below this is never worth storing the rest anew.
constexpr std::size_t kUnusedTextSlack = 256 * 1024;

std::uint32_t TextSize(std::string_view text) {
    if (text.size() > UINT32_MAX) throw std::length_error("text too long for a results row");
    return static_cast<std::uint32_t>(text.size());
}

// The longest key WriteSortKey makes of a text: a one-digit number takes two bytes.
constexpr std::size_t kSortKeyLength = 2 * kSortCompareLength;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Writes the key of the first kSortCompareLength bytes of `text` at `out` and
// returns its length; keys compared byte by byte (unsigned) give the list's
// order. Letters are folded to small ones. Each run of digits becomes its
// count of significant digits, then those digits, so Host.2 comes before
// Host.10: the value 0 is "0", 1 to 8 digits are that count as a digit, more
// are '9' then the count less 9 as a byte. The key of a number starts with a
// digit, so a number sorts against other characters where its digits would.
std::size_t WriteSortKey(std::string_view text, char* out) {
    text = text.substr(0, std::min(text.size(), kSortCompareLength));
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!IsDigit(text[i])) {
            out[length++] = static_cast<char>(FoldAsciiByte(static_cast<unsigned char>(text[i])));
            ++i;
            continue;
        }
        while (i < text.size() && text[i] == '0') ++i;
        const std::size_t first = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        const std::size_t digits = i - first;
        if (digits < 9) {
            out[length++] = static_cast<char>('0' + digits);
        } else {
            out[length++] = '9';
            out[length++] = static_cast<char>(static_cast<unsigned char>(digits - 9));
        }
        std::memcpy(out + length, text.data() + first, digits);
        length += digits;
    }
    return length;
}

}  // namespace

int SortCompare(std::string_view a, std::string_view b) {
    char keyA[kSortKeyLength];
    char keyB[kSortKeyLength];
    const std::string_view ka(keyA, WriteSortKey(a, keyA));
    const std::string_view kb(keyB, WriteSortKey(b, keyB));
    return ka.compare(kb);
}

std::size_t ResultsTable::rowCount() const {
    std::lock_guard lock(mutex_);
    return rows_.size();
}

ResultRow ResultsTable::row(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return index < rows_.size() ? toRowLocked(rows_[index]) : ResultRow{};
}

std::vector<ResultRow> ResultsTable::rows() const {
    std::lock_guard lock(mutex_);
    std::vector<ResultRow> copy;
    copy.reserve(rows_.size());
    for (const StoredRow& r : rows_) copy.push_back(toRowLocked(r));
    return copy;
}

std::optional<std::size_t> ResultsTable::findRow(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return findRowLocked(name);
}

std::optional<std::size_t> ResultsTable::findRowExact(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return findRowExactLocked(name);
}

std::optional<std::size_t> ResultsTable::findRowExactLocked(std::string_view name) const {
    // Exact matches are folded matches, so the index narrows the scan's start.
    const auto first = findRowLocked(name);
    if (!first) return std::nullopt;
    for (std::size_t i = *first; i < rows_.size(); ++i) {
        if (rows_[i].nameText() == name) return i;
    }
    return std::nullopt;
}

std::size_t ResultsTable::appendRow(std::string_view name, std::string_view value) {
    std::lock_guard lock(mutex_);
    return appendRowLocked(name, value);
}

void ResultsTable::setValue(std::size_t index, std::string_view value) {
    std::lock_guard lock(mutex_);
    setValueLocked(index, value);
}

void ResultsTable::setWritable(std::size_t index) {
    std::lock_guard lock(mutex_);
    setWritableLocked(index);
}

void ResultsTable::clear() {
    std::lock_guard lock(mutex_);
    if (!rows_.empty()) ++reorders_;
    firstRowByName_.clear();
    rows_.clear();
    texts_.clear();
    unusedTextBytes_ = 0;
    indexed_.clear();
    arrival_.clear();
    nextGuess_ = 0;
    accessLists_.resize(1);
    accessListNumbers_.clear();
    ++version_;
}

void ResultsTable::sort(int column, bool ascending) {
    std::lock_guard lock(mutex_);
    // Each text's key is made once into one buffer, so every comparison is a
    // plain byte comparison (the order SortCompare gives) with no allocation;
    // the row index breaks ties, so equal texts keep their order.
    struct Key {
        std::size_t offset;
        std::size_t length;
        std::size_t index;
    };
    auto textOf = [column](const StoredRow& r) -> std::string_view {
        const std::string_view text = column == 1 ? r.valueText() : r.nameText();
        return text.substr(0, std::min(text.size(), kSortCompareLength));
    };
    std::size_t total = 0;
    for (const StoredRow& r : rows_) total += textOf(r).size();
    std::string keyTexts(2 * total, '\0');
    std::vector<Key> keys;
    keys.reserve(rows_.size());
    std::size_t offset = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const std::size_t length = WriteSortKey(textOf(rows_[i]), keyTexts.data() + offset);
        keys.push_back({offset, length, i});
        offset += length;
    }
    const std::string_view all(keyTexts);
    std::sort(keys.begin(), keys.end(), [&all, ascending](const Key& a, const Key& b) {
        const int c = all.substr(a.offset, a.length).compare(all.substr(b.offset, b.length));
        if (c != 0) return ascending ? c < 0 : c > 0;
        return a.index < b.index;
    });
    std::vector<std::size_t> order;
    order.reserve(keys.size());
    for (const Key& key : keys) order.push_back(key.index);
    reorderLocked(order);
}

void ResultsTable::sortInDeviceOrder() {
    std::lock_guard lock(mutex_);
    std::vector<std::size_t> order(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) order[arrival_[i]] = i;
    reorderLocked(order);
}

void ResultsTable::reorderLocked(const std::vector<std::size_t>& order) {
    std::vector<StoredRow> sorted;
    sorted.reserve(rows_.size());
    std::vector<std::uint32_t> arrival;
    arrival.reserve(rows_.size());
    for (std::size_t index : order) {
        sorted.push_back(rows_[index]);
        arrival.push_back(arrival_[index]);
    }
    rows_ = std::move(sorted);
    arrival_ = std::move(arrival);
    rebuildIndexLocked();
    ++version_;
    ++reorders_;
}

std::uint64_t ResultsTable::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

ResultsTable::ChangeCounts ResultsTable::changeCounts() const {
    std::lock_guard lock(mutex_);
    return {rows_.size(), reorders_, cellChanges_};
}

std::optional<std::size_t> ResultsTable::findRowLocked(std::string_view name) const {
    return firstRowByName_.lookup(name, rows_).row;
}

std::size_t ResultsTable::appendRowLocked(std::string_view name, std::string_view value) {
    const NameIndex::Probe probe = firstRowByName_.lookup(name, rows_);
    pushRowLocked(name, value, probe);
    return rows_.size() - 1;
}

std::size_t ResultsTable::findOrAppendRowLocked(std::string_view name,
                                                std::optional<std::size_t> hash) {
    if (const std::optional<std::size_t> guessed = guessRowLocked(name)) {
        nextGuess_ = *guessed + 1;
        return *guessed;
    }
    const NameIndex::Probe probe =
        hash ? firstRowByName_.lookup(name, *hash, rows_) : firstRowByName_.lookup(name, rows_);
    if (probe.row) {
        nextGuess_ = *probe.row + 1;
        return *probe.row;
    }
    pushRowLocked(name, {}, probe);
    return rows_.size() - 1;
}

std::optional<std::size_t> ResultsTable::guessRowLocked(std::string_view name) const {
    // A values reply leaves out the objects (names ending in ".") of the
    // names reply before it: the row after such an object is tried too.
    for (std::size_t guess = nextGuess_; guess < rows_.size(); ++guess) {
        const std::string_view there = rows_[guess].nameText();
        if (indexed_[guess] && EqualsIgnoreAsciiCase(there, name)) return guess;
        if (guess > nextGuess_ || !there.ends_with('.') || name.ends_with('.')) break;
    }
    return std::nullopt;
}

void ResultsTable::pushRowLocked(std::string_view name, std::string_view value,
                                 const NameIndex::Probe& probe) {
    // Texts are stored first: if that fails nothing else has changed (the
    // bytes already stored are only unused).
    const std::uint32_t nameSize = TextSize(name);
    const std::uint32_t valueSize = TextSize(value);
    StoredRow row;
    row.name = texts_.store(name).data();
    row.value = texts_.store(value).data();
    row.nameSize = nameSize;
    row.valueSize = valueSize;
    // A name an earlier row already has stays indexed at that earlier row,
    // the one a scan from the top would find. Each step that fails undoes the
    // ones before it: a row the index cannot find would break lookups.
    // Rows are never taken out one by one, so the count so far numbers the
    // row in the order it came.
    arrival_.push_back(static_cast<std::uint32_t>(rows_.size()));
    try {
        indexed_.push_back(probe.row ? 0 : 1);
    } catch (...) {
        arrival_.pop_back();
        throw;
    }
    try {
        rows_.push_back(row);
    } catch (...) {
        indexed_.pop_back();
        arrival_.pop_back();
        throw;
    }
    if (!probe.row) {
        try {
            firstRowByName_.insert(probe, rows_.size() - 1);
        } catch (...) {
            rows_.pop_back();
            indexed_.pop_back();
            arrival_.pop_back();
            throw;
        }
    }
    nextGuess_ = rows_.size();
    ++version_;
}

void ResultsTable::setValueLocked(std::size_t index, std::string_view value) {
    if (index >= rows_.size()) return;
    StoredRow& row = rows_[index];
    const std::uint32_t size = TextSize(value);
    if (size <= row.valueSize) {
        // The old value's bytes belong to this row alone: reused in place.
        if (size != 0) std::memmove(const_cast<char*>(row.value), value.data(), size);
        unusedTextBytes_ += row.valueSize - size;
    } else {
        const char* stored = texts_.store(value).data();
        unusedTextBytes_ += row.valueSize;
        row.value = stored;
    }
    row.valueSize = size;
    ++version_;
    ++cellChanges_;
    if (unusedTextBytes_ > kUnusedTextSlack && unusedTextBytes_ > texts_.size() / 2) {
        try {
            compactTextsLocked();
        } catch (const std::bad_alloc&) {
            // The value is set; the unused bytes wait for the next attempt.
        }
    }
}

void ResultsTable::compactTextsLocked() {
    // Built aside and swapped in, so a failure leaves the table as it was.
    TextArena fresh;
    std::vector<StoredRow> moved = rows_;
    for (StoredRow& row : moved) {
        row.name = fresh.store(row.nameText()).data();
        row.value = fresh.store(row.valueText()).data();
    }
    rows_.swap(moved);
    std::swap(texts_, fresh);
    unusedTextBytes_ = 0;
}

void ResultsTable::setWritableLocked(std::size_t index) {
    if (index >= rows_.size()) return;
    rows_[index].writable = true;
    ++version_;
    ++cellChanges_;
}

void ResultsTable::setAttributes(std::size_t index, int notification, std::string_view accessList) {
    std::lock_guard lock(mutex_);
    setAttributesLocked(index, notification, accessList);
}

void ResultsTable::setAttributesLocked(std::size_t index, int notification,
                                       std::string_view accessList) {
    if (index >= rows_.size() || notification < 0 || notification > kHighestNotificationLevel) {
        return;
    }
    std::uint32_t number = 0;
    if (!accessList.empty()) {
        const auto [at, added] = accessListNumbers_.try_emplace(
            std::string(accessList), static_cast<std::uint32_t>(accessLists_.size()));
        if (added) {
            try {
                accessLists_.emplace_back(accessList);
            } catch (...) {
                accessListNumbers_.erase(at);
                throw;
            }
        }
        number = at->second;
    }
    rows_[index].notification = static_cast<std::uint8_t>(notification + 1);
    rows_[index].accessList = number;
    ++version_;
    ++cellChanges_;  // a view showing the attributes draws them anew
}

std::string ResultsTable::notificationTextLocked(const StoredRow& row) const {
    return row.notification == 0 ? std::string() : NotificationText(row.notification - 1);
}

ResultRow ResultsTable::toRowLocked(const StoredRow& row) const {
    return ResultRow{std::string(row.nameText()), std::string(row.valueText()), row.writable,
                     notificationTextLocked(row), accessLists_[row.accessList]};
}

void ResultsTable::reserveLocked(std::size_t more) {
    rows_.reserve(rows_.size() + more);
    indexed_.reserve(rows_.size() + more);
    arrival_.reserve(rows_.size() + more);
    firstRowByName_.reserve(rows_.size() + more);
}

void ResultsTable::rebuildIndexLocked() {
    indexed_ = firstRowByName_.rebuild(rows_);
    nextGuess_ = 0;
}

}  // namespace halyard
