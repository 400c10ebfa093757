/*
 * Converts notification levels to words and back through one table, so both directions agree;
 * levels outside it print as numbers, and other words give no level.
 */
#include "results/Notification.h"

#include <array>

namespace halyard {

namespace {
constexpr std::array<const char*, 3> kWords = {"off", "passive", "active"};
}  // namespace

std::string NotificationText(int level) {
    if (level >= 0 && level < static_cast<int>(kWords.size())) return kWords[level];
    return std::to_string(level);
}

std::optional<int> NotificationLevelOfWord(std::string_view word) {
    for (std::size_t level = 0; level < kWords.size(); ++level) {
        if (word == kWords[level]) return static_cast<int>(level);
    }
    return std::nullopt;
}

}  // namespace halyard
