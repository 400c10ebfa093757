#include "controls/AsciiCase.h"

#include <algorithm>
#include <array>
#include <functional>

namespace halyard {

std::string FoldAsciiCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = static_cast<char>(FoldAsciiByte(static_cast<unsigned char>(c)));
    return folded;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldAsciiByte(static_cast<unsigned char>(x)) ==
                      FoldAsciiByte(static_cast<unsigned char>(y));
           });
}

std::size_t HashIgnoreAsciiCase(std::string_view text) {
    // Folds through a stack buffer so a lookup allocates nothing; long texts
    // are hashed a chunk at a time and the chunk hashes combined.
    constexpr std::size_t kChunk = 256;
    std::array<char, kChunk> folded;
    std::size_t hash = text.size();
    while (!text.empty()) {
        const std::size_t n = std::min(text.size(), kChunk);
        for (std::size_t i = 0; i < n; ++i) {
            folded[i] = static_cast<char>(FoldAsciiByte(static_cast<unsigned char>(text[i])));
        }
        hash = hash * 1099511628211ULL ^ std::hash<std::string_view>{}({folded.data(), n});
        text.remove_prefix(n);
    }
    return hash;
}

}  // namespace halyard
