#include "util/FindText.h"

#include <string.h>

#include <array>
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

std::size_t RarestByteAt(std::string_view text) {
    std::size_t rarest = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (kCommonness[static_cast<unsigned char>(text[i])] <
            kCommonness[static_cast<unsigned char>(text[rarest])]) {
            rarest = i;
        }
    }
    return rarest;
}

// memchr for the text's rarest byte, then a comparison around each hit:
// several times faster than memmem over markup, and at most
// kLongestAnchored bytes compared per byte of the body.
std::size_t FindAnchored(std::string_view body, std::string_view text, std::size_t from) {
    const std::size_t anchor = RarestByteAt(text);
    const char byte = text[anchor];
    const char* const begin = body.data();
    const char* at = begin + from + anchor;
    const char* const last = begin + body.size() - (text.size() - anchor - 1);
    while (at < last) {
        const void* hit = std::memchr(at, byte, static_cast<std::size_t>(last - at));
        if (!hit) break;
        const char* start = static_cast<const char*>(hit) - anchor;
        if (std::memcmp(start, text.data(), text.size()) == 0) {
            return static_cast<std::size_t>(start - begin);
        }
        at = static_cast<const char*>(hit) + 1;
    }
    return std::string_view::npos;
}

}  // namespace

std::size_t FindText(std::string_view body, std::string_view text, std::size_t from) {
    if (from > body.size()) return std::string_view::npos;
    if (text.empty()) return from;
    if (text.size() > body.size() - from) return std::string_view::npos;
    if (text.size() <= kLongestAnchored) return FindAnchored(body, text, from);
    const void* at = ::memmem(body.data() + from, body.size() - from, text.data(), text.size());
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - body.data())
              : std::string_view::npos;
}

}  // namespace halyard
