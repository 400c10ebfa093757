#pragma once

#include <optional>
#include <string>

namespace halyard {

// A connection request URL split into the CPE settings that make it again.
struct CpeAddressSettings {
    std::string address;  // an IPv6 host without its brackets, as CPEAddress holds it
    std::string port;     // "80" when the URL names none
    std::string path;     // "/" when the URL has none
};

// http://HOST[:PORT][/PATH], the scheme in any letter case, as a device
// reports it in its Inform; nullopt for anything else (another scheme, user
// information, a host or port the connection request could not use), since
// a URL taken over half would send the request somewhere else. A fragment is
// dropped; a query stays with the path.
std::optional<CpeAddressSettings> SplitConnectionRequestUrl(const std::string& url);

}  // namespace halyard
