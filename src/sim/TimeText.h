#pragma once

#include <string>

namespace halyard {

// The current UTC time as an xsd:dateTime ("2026-12-12T20:48:17Z").
std::string UtcNowText();

// The "unknown time" TR-069 uses for StartTime and CompleteTime.
inline constexpr const char* kUnknownTime = "0001-01-01T00:00:00Z";

}  // namespace halyard
