#include "util/FindText.h"

#include <string.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace halyard {

namespace {

// Longer texts go to memmem, which stays linear whatever the body holds.
constexpr std::size_t kLongestAnchored = 16;

// How often a byte turns up in a CWMP body, roughly (0 rare, 9 everywhere):
// a short text is looked for by its least expected byte.
constexpr std::array<unsigned char, 256> kCommonness = [] {
    std::array<unsigned char, 256> common{};
    for (int c = 'a'; c <= 'z'; ++c) common[c] = 6;
    for (int c = 'A'; c <= 'Z'; ++c) common[c] = 4;
    for (int c = '0'; c <= '9'; ++c) common[c] = 5;
    for (const char c : {'e', 't', 'a', 'i', 'n', 'o', 'r', 's'}) common[c] = 8;
    for (const char c : {'x', 'z', 'q', 'j', 'k', 'v', 'w', 'y', 'b', 'p', 'f'}) common[c] = 3;
    for (const char c : {'<', '>', '/', '.', '"'}) common[c] = 9;
    for (const char c : {'N', 'V', 'I', 'G', 'D', 'S', 'P'}) common[c] = 7;
    return common;
}();

// The place of the text's rarest byte, other than `besides`.
std::size_t RarestByteAt(std::string_view text, std::size_t besides = std::string_view::npos) {
    std::size_t rarest = besides == 0 ? 1 : 0;
    for (std::size_t i = rarest + 1; i < text.size(); ++i) {
        if (i != besides && kCommonness[static_cast<unsigned char>(text[i])] <
                                kCommonness[static_cast<unsigned char>(text[rarest])]) {
            rarest = i;
        }
    }
    return rarest;
}

// Sixteen bytes at once: GCC's and Clang's portable vectors (SSE2 on x86-64).
using Lanes = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t kLanes = sizeof(Lanes);

Lanes LoadLanes(const char* at) {
    Lanes lanes;
    std::memcpy(&lanes, at, kLanes);
    return lanes;
}

// Each start of sixteen whose bytes at the text's two rarest places match
// is compared whole: two rare bytes at their distance are far rarer than
// either, where one of them alone (a ':' in a values reply) may come in
// every element.
std::size_t FindByPair(std::string_view body, std::string_view text, std::size_t from) {
    const std::size_t first = RarestByteAt(text);
    const std::size_t second = RarestByteAt(text, first);
    const Lanes firstByte = Lanes{} + static_cast<unsigned char>(text[first]);
    const Lanes secondByte = Lanes{} + static_cast<unsigned char>(text[second]);
    const char* const begin = body.data();
    const std::size_t lastStart = body.size() - text.size();
    std::size_t at = from;
    for (; at + kLanes <= lastStart + 1; at += kLanes) {
        const auto hits = (LoadLanes(begin + at + first) == firstByte) &
                          (LoadLanes(begin + at + second) == secondByte);
        std::uint64_t low, high;
        std::memcpy(&low, &hits, sizeof low);
        std::memcpy(&high, reinterpret_cast<const char*>(&hits) + sizeof low, sizeof high);
        if ((low | high) == 0) continue;
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            if (hits[lane] && std::memcmp(begin + at + lane, text.data(), text.size()) == 0) {
                return at + lane;
            }
        }
    }
    for (; at <= lastStart; ++at) {
        if (std::memcmp(begin + at, text.data(), text.size()) == 0) return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::size_t FindText(std::string_view body, std::string_view text, std::size_t from) {
    if (from > body.size()) return std::string_view::npos;
    if (text.empty()) return from;
    if (text.size() > body.size() - from) return std::string_view::npos;
    if (text.size() == 1) {
        const void* at = std::memchr(body.data() + from, text[0], body.size() - from);
        return at ? static_cast<std::size_t>(static_cast<const char*>(at) - body.data())
                  : std::string_view::npos;
    }
    if (text.size() <= kLongestAnchored) return FindByPair(body, text, from);
    const void* at = ::memmem(body.data() + from, body.size() - from, text.data(), text.size());
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - body.data())
              : std::string_view::npos;
}

}  // namespace halyard
