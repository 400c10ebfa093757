/*
 * Checks a device name against the store's key rules and the other stored names, and reads a CPE
 * port the lenient way the devices dialog does.
 */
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
        // When others holds this device's own name, an unchanged name is reported as a duplicate.
        if (EqualsIgnoreAsciiCase(name, other)) {
            return "A device named \"" + other +
                   "\" already exists. Device names must differ by more than letter case.";
        }
    }
    return {};
}

bool IsValidCpePort(const std::string& text) {
    long value = 0;
    for (char c : text) {
        // Reading stops at the first non-digit, so "8080abc" reads 8080, and "abc" reads 0, which
        // fails.
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = value * 10 + (c - '0');
        // Checked after each digit, so a long run of digits cannot overflow; "99999" fails here.
        if (value > 65535) return false;
    }
    return value >= 1;
}

}  // namespace halyard
