#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halyard {

// Letter case is ignored for the ASCII capitals only, as the C library's
// case-insensitive comparison does; every other byte stands for itself, so
// names in any 8-bit code page compare the same on every locale.
constexpr unsigned char FoldAsciiByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// ASCII lower-casing, the fold used by the name index.
std::string FoldAsciiCase(std::string_view text);

// Compares n bytes at a and b, ignoring ASCII letter case.
bool EqualsIgnoreAsciiCase(const char* a, const char* b, std::size_t n);

// Inline, so that the common quick answer (different lengths) costs no call.
inline bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && EqualsIgnoreAsciiCase(a.data(), b.data(), a.size());
}

// A hash that agrees with EqualsIgnoreAsciiCase: equal texts hash equal.
std::size_t HashIgnoreAsciiCase(std::string_view text);

}  // namespace halyard
