#include "session/ReportedAddress.h"

#include <charconv>

#include "controls/AsciiCase.h"
#include "session/ConnectionTarget.h"

namespace halyard {

namespace {

bool IsPort(std::string_view text) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= 1 && value <= 65535;
}

// "0080" and "80" name the same port.
std::string CanonicalPort(std::string_view text) {
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return std::to_string(value);
}

}  // namespace

std::optional<HttpUrlParts> ParseHttpUrl(std::string_view url) {
    constexpr std::string_view kScheme = "http://";
    if (url.size() < kScheme.size() || !EqualsIgnoreAsciiCase(url.substr(0, 7), kScheme)) {
        return std::nullopt;
    }
    url.remove_prefix(kScheme.size());
    const auto slash = url.find('/');
    std::string_view authority = url.substr(0, slash);
    HttpUrlParts parts;
    parts.path = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
    if (authority.find('@') != std::string_view::npos) return std::nullopt;
    std::string_view port;
    if (authority.starts_with("[")) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        parts.host = authority.substr(1, close - 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(":")) return std::nullopt;
        if (!rest.empty()) port = rest.substr(1);
    } else {
        const auto colon = authority.find(':');
        parts.host = authority.substr(0, colon);
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
    }
    if (parts.host.empty()) return std::nullopt;
    if (port.empty()) port = "80";
    if (!IsPort(port)) return std::nullopt;
    parts.port = CanonicalPort(port);
    return parts;
}

std::string ReportedAddressNote(const std::string& reportedUrl, const DeviceProfile& profile) {
    if (reportedUrl.empty() || profile.CPEAddress.empty()) return {};
    const ConnectionTarget stored = SplitCpeAddress(profile.CPEAddress, profile.CPEPath);
    const std::string storedUrl = DisplayUrl(stored, profile.CPEPort);
    const auto reported = ParseHttpUrl(reportedUrl);
    if (reported) {
        const bool sameHost = EqualsIgnoreAsciiCase(reported->host, stored.host);
        const bool samePort =
            IsPort(profile.CPEPort) && reported->port == CanonicalPort(profile.CPEPort);
        if (sameHost && samePort) return {};
    }
    return "The device reports its connection request address as " + reportedUrl +
           "; the stored one is " + storedUrl + ".";
}

}  // namespace halyard
