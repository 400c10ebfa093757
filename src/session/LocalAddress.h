#pragma once

#include <string>
#include <vector>

namespace halyard {

// The dotted IPv4 text of this computer's first non-loopback interface
// address, or empty. Resolving the host name would often give 127.0.1.1.
std::string FindLocalAddress();

// Every address of this computer's interfaces, loopback included, IPv4 and
// IPv6 (link-local ones left out: they need a zone to be used), as text.
std::vector<std::string> LocalAddresses();

}  // namespace halyard
