/*
 * Compiles a "|"-separated filter once into plain substrings, marked patterns and an accept-all
 * flag, which accepts() then tests each name against. A piece without "{i}" or a final "$" is
 * matched by plain substring search. Any other piece becomes a Pattern split at each "{i}", and
 * matchesAt matches it recursively, trying every run of digits for each mark.
 */
#include "cwmp/NameFilter.h"

#include <algorithm>

namespace halyard {

namespace {

constexpr std::string_view kInstance = "{i}";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

NameFilter::NameFilter(std::string_view filter) {
    if (filter.empty()) {
        acceptsAll_ = true;
        return;
    }
    while (true) {
        const std::size_t bar = filter.find('|');
        const std::string_view piece = filter.substr(0, bar);
        if (bar == std::string_view::npos) {
            if (!piece.empty()) addPiece(piece);
            return;
        }
        // An empty piece before a "|" accepts every name: for "a||b" the flag is set, and "a" and
        // "b" are stored too.
        if (piece.empty())
            acceptsAll_ = true;
        else
            addPiece(piece);
        filter.remove_prefix(bar + 1);
    }
}

void NameFilter::addPiece(std::string_view piece) {
    // Only a final "$" is a mark; a "$" anywhere else stays literal text.
    const bool atEnd = piece.ends_with('$');
    if (!atEnd && piece.find(kInstance) == std::string_view::npos) {
        pieces_.emplace_back(piece);
        return;
    }
    Pattern pattern;
    pattern.atEnd = atEnd;
    if (atEnd) piece.remove_suffix(1);
    // "Host.{i}.IP$" gives texts "Host." and ".IP" with atEnd set. A leading "{i}" gives an empty
    // first text.
    for (std::size_t mark = piece.find(kInstance); mark != std::string_view::npos;
         mark = piece.find(kInstance)) {
        pattern.texts.emplace_back(piece.substr(0, mark));
        piece.remove_prefix(mark + kInstance.size());
    }
    pattern.texts.emplace_back(piece);
    patterns_.push_back(std::move(pattern));
}

// Whether texts[text...] match at `at`, each after an instance number.
bool NameFilter::matchesAt(const Pattern& pattern, std::string_view name, std::size_t at,
                           std::size_t text) {
    const std::string& literal = pattern.texts[text];
    if (name.compare(at, literal.size(), literal) != 0) return false;
    at += literal.size();
    if (text + 1 == pattern.texts.size()) return !pattern.atEnd || at == name.size();
    // `end` is the last digit taken, so at least one digit is required. For "Host.12.IP", the
    // digit "1" alone fails at "2", then "12" lets ".IP" match at 7.
    for (std::size_t end = at; end < name.size() && IsDigit(name[end]); ++end) {
        if (matchesAt(pattern, name, end + 1, text + 1)) return true;
    }
    return false;
}

bool NameFilter::accepts(std::string_view name) const {
    if (acceptsAll_) return true;
    if (std::any_of(pieces_.begin(), pieces_.end(), [name](const std::string& piece) {
            return name.find(piece) != std::string_view::npos;
        })) {
        return true;
    }
    return std::any_of(patterns_.begin(), patterns_.end(), [name](const Pattern& pattern) {
        // Every occurrence of the first text is tried as a start. An empty first text is found at
        // each position up to the name's end.
        for (std::size_t at = name.find(pattern.texts.front()); at != std::string_view::npos;
             at = name.find(pattern.texts.front(), at + 1)) {
            if (matchesAt(pattern, name, at, 0)) return true;
        }
        return false;
    });
}

}  // namespace halyard
