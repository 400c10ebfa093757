#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace halyard {

// Tests on eight bytes at once, for scans of whole texts that look for a few
// bytes which most texts do not hold. Each answers, for the bytes of `word`
// together, whether any of them is what it asks; which one, it does not say.
namespace word_scan {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

inline std::uint64_t Load(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Nonzero when a byte is zero.
inline std::uint64_t AnyZero(std::uint64_t word) { return (word - kOnes) & ~word & kHighs; }

// Nonzero when a byte is `byte`.
inline std::uint64_t AnyIs(std::uint64_t word, char byte) {
    return AnyZero(word ^ (kOnes * static_cast<unsigned char>(byte)));
}

// Nonzero when a byte is below `bound` (at most 128).
inline std::uint64_t AnyBelow(std::uint64_t word, unsigned bound) {
    return (word - kOnes * bound) & ~word & kHighs;
}

// Nonzero when a byte is 0x80 or above.
inline std::uint64_t AnyHigh(std::uint64_t word) { return word & kHighs; }

}  // namespace word_scan

// Whether `text` holds none of the bytes `flagged` tells apart, tested on
// eight bytes at a time by `flaggedWord` (nonzero when any of them is one).
template <class FlaggedWord, class Flagged>
bool NoneFlagged(std::string_view text, FlaggedWord&& flaggedWord, Flagged&& flagged) {
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        if (flaggedWord(word_scan::Load(text.data() + at))) return false;
    }
    for (; at < text.size(); ++at) {
        if (flagged(static_cast<unsigned char>(text[at]))) return false;
    }
    return true;
}

}  // namespace halyard
