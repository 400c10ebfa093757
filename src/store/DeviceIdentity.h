#pragma once

#include <string>

namespace halyard {

// Why `identity` cannot be a stored DeviceIdentity, or "" when it can: it is
// compared with what devices send, so it is one line of printable text, at
// most a few hundred bytes, with no blanks at either end.
std::string DeviceIdentityProblem(const std::string& identity);

}  // namespace halyard
