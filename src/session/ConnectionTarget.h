#pragma once

#include <string>
#include <string_view>

namespace halyard {

// Where a connection request goes: the CPE address reduced to its host part
// (anything up to "://" dropped, anything from the first "/" on becoming the
// request path), then the profile's CPE path appended.
struct ConnectionTarget {
    std::string host;
    std::string requestPath;
};

ConnectionTarget SplitCpeAddress(const std::string& cpeAddress, const std::string& cpePath);

// "http://" + host + ":" + port text + request path, as the connection log
// shows it; an IPv6 host is bracketed so the port stays readable. A password
// written into the address is shown as MaskUrlPassword shows it.
std::string DisplayUrl(const ConnectionTarget& target, const std::string& cpePort);

// The host and port alone, as an operator reads an address: "192.0.2.1:7547",
// "[fe80::1]:7547"; user-info written into the address is left out.
std::string HostAndPort(const ConnectionTarget& target, const std::string& cpePort);

// The URL actually requested, or "" when the host or port cannot make one
// (which then ends as no reply). Bytes that cannot stand in a request line
// are percent-encoded; "?" and "%" pass as the operator wrote them.
std::string RequestUrl(const ConnectionTarget& target, const std::string& cpePort);

// The realm of a WWW-Authenticate header as the prompt shows it: the text
// after the first "=", cut before the first ",", without quotes or blanks.
std::string RealmOf(const std::string& wwwAuthenticate);

// The credentials prompt; its warning about basic authentication only when
// the password would go that way (not after a Digest challenge).
std::string CredentialPromptMessage(const std::string& host, const std::string& realm,
                                    bool basic = true);

}  // namespace halyard
