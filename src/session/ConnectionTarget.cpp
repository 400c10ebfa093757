#include "session/ConnectionTarget.h"

#include <cctype>
#include <cstdio>

#include "cwmp/SecretMask.h"
#include "session/PublicAddressLookup.h"

namespace halyard {

namespace {

bool IsIpv6(const std::string& host) { return host.find(':') != std::string::npos; }

std::string UrlHost(const std::string& host) { return IsIpv6(host) ? "[" + host + "]" : host; }

// A host name or an IP address, nothing that could add credentials, a port
// or a path to the URL.
bool IsPlainHost(const std::string& host) {
    if (host.empty()) return false;
    if (IsIpv6(host)) return IsIpAddress(host);
    for (unsigned char c : host) {
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

// The port as the text begins with digits, 0 without any; -1 when too large.
long PortNumber(const std::string& text) {
    long port = 0;
    for (unsigned char c : text) {
        if (!std::isdigit(c)) break;
        port = port * 10 + (c - '0');
        if (port > 65535) return -1;
    }
    return port;
}

std::string EncodeForRequestLine(const std::string& path) {
    std::string encoded;
    for (unsigned char c : path) {
        if (c <= 0x20 || c >= 0x7f || c == '#') {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        } else {
            encoded += static_cast<char>(c);
        }
    }
    return encoded;
}

}  // namespace

ConnectionTarget SplitCpeAddress(const std::string& cpeAddress, const std::string& cpePath) {
    ConnectionTarget target{cpeAddress, ""};
    if (const auto scheme = target.host.find("://"); scheme != std::string::npos) {
        target.host.erase(0, scheme + 3);
    }
    if (const auto slash = target.host.find('/'); slash != std::string::npos) {
        target.requestPath = target.host.substr(slash + 1);
        target.host.erase(slash);
        // The "/" that ended the host also begins the path on the wire.
        if (!target.requestPath.empty()) target.requestPath.insert(0, "/");
    }
    target.requestPath += cpePath;
    return target;
}

std::string DisplayUrl(const ConnectionTarget& target, const std::string& cpePort) {
    // User-info stays outside the brackets of an IPv6 host.
    const auto at = target.host.rfind('@');
    const std::size_t hostBegin = at == std::string::npos ? 0 : at + 1;
    return "http://" + MaskUrlPassword(target.host.substr(0, hostBegin)) +
           UrlHost(target.host.substr(hostBegin)) + ":" + cpePort + target.requestPath;
}

std::string HostAndPort(const ConnectionTarget& target, const std::string& cpePort) {
    const auto at = target.host.rfind('@');
    const std::string host = UrlHost(target.host.substr(at == std::string::npos ? 0 : at + 1));
    return cpePort.empty() ? host : host + ":" + cpePort;
}

std::string RequestUrl(const ConnectionTarget& target, const std::string& cpePort) {
    const long port = PortNumber(cpePort);
    if (!IsPlainHost(target.host) || port < 0) return {};
    std::string url = "http://" + UrlHost(target.host);
    if (port > 0) url += ":" + std::to_string(port);
    if (target.requestPath.empty() || target.requestPath.front() != '/') url += "/";
    return url + EncodeForRequestLine(target.requestPath);
}

std::string RealmOf(const std::string& wwwAuthenticate) {
    const auto equals = wwwAuthenticate.find('=');
    if (equals == std::string::npos) return {};
    std::string realm = wwwAuthenticate.substr(equals + 1);
    // Cut at the first "," rather than ", " alone: many challenges put no blank
    // after the comma, and the realm would run on into the nonce.
    realm = realm.substr(0, realm.find(','));
    std::erase_if(realm, [](char c) { return c == '"' || c == ' '; });
    return realm;
}

std::string CredentialPromptMessage(const std::string& host, const std::string& realm, bool basic) {
    std::string message =
        "The server " + host + " at " + realm + " requires a username and password.";
    if (basic) {
        message +=
            "\r\n\r\nWarning: This server is requesting that your username and password be sent "
            "in an insecure manner (basic authentication without a secure connection).";
    }
    return message;
}

}  // namespace halyard
