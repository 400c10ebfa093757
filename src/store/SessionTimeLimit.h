#pragma once

#include <optional>
#include <string>

namespace halyard {

// The stored "SessionTimeLimit": empty means none (0); otherwise whole seconds
// from 1 to a week. Nothing for any other text.
std::optional<unsigned> ParseSessionTimeLimit(const std::string& text);

inline constexpr const char* kSessionTimeLimitRule =
    "Invalid session time limit (seconds from 1 to 604800, or empty for none).";

}  // namespace halyard
