/*
 * Parses an http connection request URL into address, port and path by peeling it from the left:
 * trim blanks, strip the scheme, cut the fragment, split the authority from the path at the first
 * "/" or "?", then check the host (bracketed IPv6 or a plain name), the port and the path text.
 * Any failed check rejects the whole URL rather than keeping part of it.
 */
#include "store/ConnectionRequestUrl.h"

#include <arpa/inet.h>

#include <cctype>
#include <string_view>

#include "util/AsciiCase.h"

namespace halyard {

namespace {

constexpr std::string_view kScheme = "http://";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The names the connection request accepts as a host: nothing that could
// add credentials, a port or a path.
bool IsHostName(std::string_view host) {
    if (host.empty()) return false;
    for (unsigned char c : host) {
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

bool IsIpv6Address(const std::string& text) {
    unsigned char address[16];
    return inet_pton(AF_INET6, text.c_str(), address) == 1;
}

// Digits only, 1 to 65535; an empty port is the scheme's own.
std::optional<std::string> Port(std::string_view text) {
    if (text.empty()) return "80";
    // More than five characters cannot be 1 to 65535, and the cap keeps value from overflowing;
    // leading zeros count, so "080" passes but "000080" fails.
    if (text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (unsigned char c : text) {
        if (!std::isdigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return std::nullopt;
    // Rendered again from the number, so leading zeros are dropped: "0080" is stored as "80".
    return std::to_string(value);
}

// What a request line can carry as it is.
bool IsUrlText(std::string_view text) {
    for (unsigned char c : text) {
        // Spaces, control bytes, DEL and non-ASCII bytes reject the path, so such characters must
        // arrive percent-encoded.
        if (c <= 0x20 || c >= 0x7f) return false;
    }
    return true;
}

}  // namespace

std::optional<CpeAddressSettings> SplitConnectionRequestUrl(const std::string& url) {
    std::string_view rest = Trimmed(url);
    if (!EqualsIgnoreAsciiCase(rest.substr(0, kScheme.size()), kScheme)) return std::nullopt;
    rest.remove_prefix(kScheme.size());
    rest = rest.substr(0, rest.find('#'));
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?"));
    std::string_view path = rest.substr(authority.size());

    CpeAddressSettings settings;
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        settings.address = std::string(authority.substr(1, close - 1));
        if (!IsIpv6Address(settings.address)) return std::nullopt;
        const std::string_view after = authority.substr(close + 1);
        // After "]" only ":PORT" or nothing may follow, so "[::1]x" is refused; "[::1]:" leaves an
        // empty port, which becomes "80".
        if (!after.empty() && after.front() != ':') return std::nullopt;
        if (!after.empty()) portText = after.substr(1);
    } else {
        const auto colon = authority.find(':');
        const std::string_view host = authority.substr(0, colon);
        if (!IsHostName(host)) return std::nullopt;
        settings.address = std::string(host);
        // "host:" also leaves portText empty and gets "80"; an unbracketed IPv6 address like "::1"
        // leaves an empty host and fails above.
        if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
    }
    const auto port = Port(portText);
    if (!port) return std::nullopt;
    settings.port = *port;

    if (!IsUrlText(path)) return std::nullopt;
    settings.path = std::string(path);
    // A query alone still asks for the root.
    if (settings.path.empty() || settings.path.front() == '?') settings.path = "/" + settings.path;
    return settings;
}

}  // namespace halyard
