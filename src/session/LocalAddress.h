#pragma once

#include <string>

namespace halyard {

// The dotted IPv4 text of this computer's first non-loopback interface
// address, or empty. Resolving the host name would often give 127.0.1.1.
std::string FindLocalAddress();

}  // namespace halyard
