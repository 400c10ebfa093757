#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "devices/DeviceProfile.h"

namespace halyard {

// An http:// URL cut into what a device profile stores.
struct HttpUrlParts {
    std::string host;  // without brackets for IPv6
    std::string port;  // "80" when the URL names none
    std::string path;  // "/" when the URL has none
};

// Reads "http://HOST[:PORT][/PATH]"; nullopt for anything else (another
// scheme, user-info, an empty host, a port that is not 1 to 65535).
std::optional<HttpUrlParts> ParseHttpUrl(std::string_view url);

// What the operator is told when the device reports a connection request
// address whose host or port differ from the stored ones; empty when they
// agree, when nothing was reported, or when no address is stored (it is
// then looked up anew for every run).
std::string ReportedAddressNote(const std::string& reportedUrl, const DeviceProfile& profile);

}  // namespace halyard
