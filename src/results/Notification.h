#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halyard {

// A parameter's notification level as devices report it: 0 off, 1 passive,
// 2 active; later protocol versions add levels up to 6.
inline constexpr int kHighestNotificationLevel = 254;

// "off", "passive", "active", or the level's number for the later ones.
std::string NotificationText(int level);
// The level of "off", "passive" or "active"; nullopt for any other word.
std::optional<int> NotificationLevelOfWord(std::string_view word);

}  // namespace halyard
