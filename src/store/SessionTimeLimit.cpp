/*
 * Parses the stored session time limit: empty text yields 0 (none), whole seconds from 1 to a week
 * are kept, and anything else yields nothing.
 */
#include "store/SessionTimeLimit.h"

#include <charconv>

namespace halyard {

std::optional<unsigned> ParseSessionTimeLimit(const std::string& text) {
    if (text.empty()) return 0u;
    constexpr unsigned kWeek = 7 * 24 * 3600;
    unsigned seconds = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, seconds);
    // ptr must reach end, so text with anything after the digits, such as "60s", is refused.
    if (ec != std::errc() || ptr != end || seconds < 1 || seconds > kWeek) return std::nullopt;
    return seconds;
}

}  // namespace halyard
