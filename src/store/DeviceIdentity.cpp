/*
 * Checks a DeviceIdentity in a fixed order (length, control bytes, edge blanks) and returns the
 * first problem as a message fragment.
 */
#include "store/DeviceIdentity.h"

namespace halyard {

std::string DeviceIdentityProblem(const std::string& identity) {
    constexpr std::size_t kLongest = 800;
    if (identity.size() > kLongest) return "longer than 800 bytes.";
    for (const char c : identity) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0x80 and up pass, so UTF-8 text is accepted.
        if (byte < 0x20 || byte == 0x7f) return "it holds a control character.";
    }
    if (!identity.empty() && (identity.front() == ' ' || identity.back() == ' ')) {
        return "it begins or ends with a blank.";
    }
    return {};
}

}  // namespace halyard
