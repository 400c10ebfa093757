#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// Why a device name cannot be stored, or empty when it can. The store keys a
// device by its name: an empty name names no entry, a "\" makes a nested key,
// and names differing only in letter case fold into one entry. A name is
// shown one line each, so control characters are refused too.
std::string DeviceNameProblem(const std::string& name, const std::vector<std::string>& others);

// The CPE port as the devices dialog reads it: the number its digits start
// with (0 when there are none); only 1 to 65535 is a usable port.
bool IsValidCpePort(const std::string& text);

}  // namespace halyard
