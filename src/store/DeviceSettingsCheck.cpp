#include "store/DeviceSettingsCheck.h"

#include <arpa/inet.h>

#include <array>
#include <string_view>
#include <utility>

namespace halyard {

namespace {

bool HasControlByte(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// What the connection request takes as a host: a name or an IPv4 address
// (letters, digits, ".", "-", "_"), or an IPv6 address. Anything else would
// add a port, credentials or a path to the URL, or make none.
bool IsHostName(std::string_view host) {
    if (host.empty()) return false;
    for (unsigned char c : host) {
        if (!IsAsciiAlnum(c) && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

bool IsIpv6Address(std::string_view text) {
    unsigned char address[16];
    return inet_pton(AF_INET6, std::string(text).c_str(), address) == 1;
}

// Digits only, 1 to 65535.
bool IsPort(std::string_view text) {
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    for (unsigned char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// "scheme://" as a URL begins, or nothing.
std::string_view WithoutScheme(std::string_view text) {
    const auto scheme = text.find("://");
    if (scheme == std::string_view::npos || scheme == 0) return text;
    for (unsigned char c : text.substr(0, scheme)) {
        if (!IsAsciiAlnum(c) && c != '+' && c != '-' && c != '.') return text;
    }
    return text.substr(scheme + 3);
}

// The stored address: [scheme://]HOST[/PATH], the HOST a name, an IPv4 address
// or a bare IPv6 address. Empty asks for this computer's public address.
std::string CpeAddressProblem(const std::string& text) {
    if (text.empty()) return {};
    // Not repeated back: the text before "@" would be a password.
    if (text.find('@') != std::string::npos) {
        return "Invalid CPE address (the user name and password go in the CPE settings, not in "
               "the address).";
    }
    const std::string why = "Invalid CPE address \"" + text + "\" (";
    std::string_view rest = WithoutScheme(text);
    const std::string_view host = rest.substr(0, rest.find('/'));
    if (host.find(':') != std::string_view::npos && !IsIpv6Address(host)) {
        if (!host.empty() && host.front() == '[') {
            return why + "an IPv6 address is written without brackets).";
        }
        return why + "a host name or IP address; the port goes in the CPE port).";
    }
    if (host.find(':') == std::string_view::npos && !IsHostName(host)) {
        return why + "a host name or IP address, optionally followed by /PATH).";
    }
    return {};
}

// [scheme://][user[:password]@]HOST[:PORT][/], as the connection request's
// HTTP client takes a proxy.
std::string CpeProxyProblem(const std::string& text) {
    if (text.empty()) return {};
    // Not repeated back: it may hold a password.
    const std::string why = "Invalid CPE proxy (HOST:PORT, the port 1 to 65535).";
    std::string_view rest = WithoutScheme(text);
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    std::string_view host = rest;
    std::string_view port;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) return why;
        host = rest.substr(1, close - 1);
        if (!IsIpv6Address(host)) return why;
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty() && after.front() != ':') return why;
        if (!after.empty()) port = after.substr(1);
        if (!after.empty() && !IsPort(port)) return why;
        return {};
    }
    if (const auto colon = rest.find(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        if (!IsPort(rest.substr(colon + 1))) return why;
    }
    return IsHostName(host) ? std::string() : why;
}

// Matched whole against the request's path: a query or a fragment never is
// part of it, so the device would be told 404 for ever.
std::string AcsPathProblem(const std::string& text) {
    if (text.empty()) return {};
    if (text.front() != '/') return "Invalid ACS path (it must start with /).";
    for (unsigned char c : text) {
        if (c == '?' || c == '#' || c == ' ') {
            return "Invalid ACS path (no spaces, \"?\" or \"#\": it is matched as a path).";
        }
    }
    return {};
}

const char* SettingCaption(DeviceSetting setting) {
    switch (setting) {
        case DeviceSetting::AcsPath:
            return "ACS path";
        case DeviceSetting::AcsUsername:
            return "ACS user name";
        case DeviceSetting::AcsPassword:
            return "ACS password";
        case DeviceSetting::CpePath:
            return "CPE path";
        case DeviceSetting::CpeAddress:
            return "CPE address";
        case DeviceSetting::CpeProxy:
            return "CPE proxy";
        case DeviceSetting::CpeUsername:
            return "CPE user name";
        case DeviceSetting::CpePassword:
            return "CPE password";
    }
    return "setting";
}

constexpr std::array<std::pair<DeviceSetting, std::string DeviceProfile::*>, 8> kChecked{{
    {DeviceSetting::AcsPath, &DeviceProfile::ACSPath},
    {DeviceSetting::AcsUsername, &DeviceProfile::ACSUsername},
    {DeviceSetting::AcsPassword, &DeviceProfile::ACSPassword},
    {DeviceSetting::CpePath, &DeviceProfile::CPEPath},
    {DeviceSetting::CpeAddress, &DeviceProfile::CPEAddress},
    {DeviceSetting::CpeProxy, &DeviceProfile::CPEProxy},
    {DeviceSetting::CpeUsername, &DeviceProfile::CPEUsername},
    {DeviceSetting::CpePassword, &DeviceProfile::CPEPassword},
}};

}  // namespace

std::string DeviceSettingProblemText(DeviceSetting setting, const std::string& text) {
    // Control bytes end a header line or a log line early wherever they go.
    if (HasControlByte(text)) {
        return std::string("Invalid ") + SettingCaption(setting) +
               " (it contains control characters).";
    }
    switch (setting) {
        case DeviceSetting::AcsPath:
            return AcsPathProblem(text);
        case DeviceSetting::CpeAddress:
            return CpeAddressProblem(text);
        case DeviceSetting::CpeProxy:
            return CpeProxyProblem(text);
        default:
            return {};
    }
}

std::optional<DeviceSettingProblem> FindDeviceSettingProblem(const DeviceProfile& profile) {
    for (const auto& [setting, member] : kChecked) {
        std::string message = DeviceSettingProblemText(setting, profile.*member);
        if (!message.empty()) return DeviceSettingProblem{setting, std::move(message)};
    }
    return std::nullopt;
}

}  // namespace halyard
