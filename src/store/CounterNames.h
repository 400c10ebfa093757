#pragma once

#include <string_view>

namespace halyard {

// Whether a parameter holds a counter or a value that changes by itself
// (uptime, byte and packet counts, the current time), which "ignore counters"
// leaves out of a comparison. The one list of such names lives here.
bool IsCounterName(std::string_view name);

}  // namespace halyard
