#pragma once

#include <atomic>
#include <string>

namespace halyard {

class CurlSession;
class SettingsRegistry;

constexpr const char* kDefaultPublicAddressUrl = "http://api.ipify.org/";

// Asks the what-is-my-address service at `url` (one HTTP/1.0 GET, the
// system's proxy settings) for this computer's public address. The first 32
// bytes of the answer, up to a NUL, trimmed of white space, count only when
// they are an IPv4 or IPv6 address; anything else, or any failure, gives ""
// and, with `why`, the reason in words.
std::string LookUpPublicAddress(const std::string& url,
                                const std::atomic<bool>* abortFlag = nullptr);
// The same on a session another thread may abort.
std::string LookUpPublicAddress(const std::string& url, CurlSession& session,
                                std::string* why = nullptr);

// The string value "PublicAddressUrl" under "Software\Halyard" when it is set
// and not empty, else kDefaultPublicAddressUrl.
std::string PublicAddressUrlOrDefault(const SettingsRegistry& registry);

bool IsIpAddress(const std::string& text);

}  // namespace halyard
