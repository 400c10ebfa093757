#pragma once

#include <cstdint>
#include <string>

namespace halyard::cli {

// A moment given in seconds since the epoch: local time for people
// ("2026-12-14 18:40:02"), UTC in ISO 8601 for programs
// ("2026-12-14T17:40:02Z").
std::string TimeText(std::int64_t seconds, bool utc);

}  // namespace halyard::cli
