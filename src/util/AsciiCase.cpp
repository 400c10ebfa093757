#include "util/AsciiCase.h"

#include <cstdint>
#include <cstring>

namespace halyard {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// FoldAsciiByte on eight bytes at once: a byte whose low seven bits lie in
// 'A'..'Z' and whose high bit is clear gets 0x20 added. No sum carries into
// the next byte, since every addend keeps below 0x100.
std::uint64_t FoldWord(std::uint64_t w) {
    const std::uint64_t low7 = w & ~kHighBits;
    const std::uint64_t atLeastA = low7 + kOnes * (0x80 - 'A');
    const std::uint64_t aboveZ = low7 + kOnes * (0x80 - 'Z' - 1);
    const std::uint64_t capitals = atLeastA & ~aboveZ & ~w & kHighBits;
    return w | (capitals >> 2);
}

std::uint64_t LoadWord(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The bytes of a text after its whole words (`done` bytes), as one word: for a
// text of eight bytes or more, its last eight bytes (overlapping the word
// before; texts compared or hashed here have equal lengths, so they overlap
// alike); for a shorter one, its bytes padded with zeros.
std::uint64_t LoadTail(const char* text, std::size_t size, std::size_t done) {
    if (done == size) return 0;
    if (size >= 8) return LoadWord(text + size - 8);
    if (size >= 4) {
        std::uint32_t low, high;  // two fixed-size loads, overlapping for 4..7 bytes
        std::memcpy(&low, text, 4);
        std::memcpy(&high, text + size - 4, 4);
        return low | std::uint64_t{high} << 32;
    }
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < size; ++i) {
        w |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
    return w;
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 32);
}

}  // namespace

std::string FoldAsciiCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = static_cast<char>(FoldAsciiByte(static_cast<unsigned char>(c)));
    return folded;
}

bool EqualsIgnoreAsciiCase(const char* a, const char* b, std::size_t n) {
    // Names are nearly always written alike by both sides: the byte compare
    // settles those at a fraction of the cost of folding.
    if (n == 0 || std::memcmp(a, b, n) == 0) return true;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        if (FoldWord(LoadWord(a + i)) != FoldWord(LoadWord(b + i))) return false;
    }
    return FoldWord(LoadTail(a, n, i)) == FoldWord(LoadTail(b, n, i));
}

std::size_t HashIgnoreAsciiCase(std::string_view text) {
    // Parameter names are long and share long prefixes, so the hash takes
    // eight bytes per step and mixes well into the low bits, which the name
    // index uses to pick a slot. Setting bit 5 of every byte maps a capital
    // and its small letter alike at one operation per word; the few other
    // bytes it merges (such as '_' and DEL) only make a collision, which the
    // comparison after the hash sorts out.
    constexpr std::uint64_t kCaseBits = kOnes * 0x20;
    // Two lanes, mixed apart and joined at the end, so the multiplications of
    // one do not wait for those of the other.
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ text.size();
    std::uint64_t g = 0xC2B2AE3D27D4EB4FULL;
    std::size_t i = 0;
    for (; i + 16 <= text.size(); i += 16) {
        h = Mix(h, LoadWord(text.data() + i) | kCaseBits);
        g = Mix(g, LoadWord(text.data() + i + 8) | kCaseBits);
    }
    if (i + 8 <= text.size()) {
        h = Mix(h, LoadWord(text.data() + i) | kCaseBits);
        i += 8;
    }
    h = Mix(h ^ (g * 0x94D049BB133111EBULL), LoadTail(text.data(), text.size(), i) | kCaseBits);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
}

}  // namespace halyard
