#include "store/DeviceNames.h"

#include <algorithm>
#include <cctype>

#include "util/AsciiCase.h"

namespace halyard {

std::string DeviceNameProblem(const std::string& name, const std::vector<std::string>& others) {
    if (name.empty()) return "A device name cannot be empty.";
    if (name.find('\\') != std::string::npos) {
        return "A device name cannot contain \"\\\".";
    }
    // A name is shown in lists, titles and file names, one line each.
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
        return "A device name cannot contain line breaks or other control characters.";
    }
    for (const std::string& other : others) {
        if (EqualsIgnoreAsciiCase(name, other)) {
            return "A device named \"" + other +
                   "\" already exists. Device names must differ by more than letter case.";
        }
    }
    return {};
}

bool IsUtf8Text(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The sequence length and the range its second byte must lie in.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // overlong
            if (lead == 0xED) high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;   // overlong
            if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
        } else {
            return false;
        }
        if (text.size() - i < length) return false;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

bool IsValidCpePort(const std::string& text) {
    long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = value * 10 + (c - '0');
        if (value > 65535) return false;
    }
    return value >= 1;
}

}  // namespace halyard
