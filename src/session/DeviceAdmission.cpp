/*
 * Decides which device's CWMP session a run acts on. admitInform passes each Inform to judge; the
 * first Serve verdict latches the served identity. The verdict is then stored under the connection
 * id, a fresh cookie and the remote address. verdictFor finds later messages by cookie first, then
 * connection, then address. The connection and cookie maps forget their oldest entries beyond
 * kMostSessions. The address map takes no new address once full. leftAlone_ keeps up to 64
 * distinct identity and address pairs.
 */
#include "session/DeviceAdmission.h"

#include <cstdio>
#include <random>

namespace halyard {

namespace {

// A session cookie nobody can guess: another host cannot take over the
// served device's session by presenting it.
std::string NewCookie() {
    std::random_device random;
    std::string text;
    for (int i = 0; i < 4; ++i) {
        char chunk[9];
        // Four chunks of eight hex digits give a 32-character cookie.
        std::snprintf(chunk, sizeof chunk, "%08x", static_cast<unsigned>(random()));
        text += chunk;
    }
    return text;
}

}  // namespace

// Splits on ";", skips leading blanks and matches only "name=". For "a=1; HalyardSession=abc " and
// the name HalyardSession the result is "abc". A bare "HalyardSession=" yields "", which callers
// treat as no cookie.
std::string CookieValue(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const auto end = header.find(';');
        std::string_view pair = header.substr(0, end);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
            std::string_view value = pair.substr(name.size() + 1);
            while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
            return std::string(value);
        }
        if (end == std::string_view::npos) break;
        header.remove_prefix(end + 1);
    }
    return {};
}

DeviceAdmission::DeviceAdmission(AdmissionRules rules) : rules_(std::move(rules)) {}

DeviceAdmission::Verdict DeviceAdmission::judge(const InformDetails& inform) const {
    // hearOnly outranks everything, even a device already served.
    if (rules_.hearOnly) return Verdict::Hear;
    const std::string identity = inform.identity();
    // The run's device, once served, is the only one; a second session of
    // it (a ping's results, a transfer's report) is served again.
    if (served_) {
        // Once served, only identity counts; the pin and connection-request rules are no longer
        // asked.
        return SameDeviceIdentity(identity, servedIdentity_) ? Verdict::Serve : Verdict::LeaveAlone;
    }
    if (!rules_.pinnedIdentity.empty()) {
        // An Inform naming no identity is never served while a pin is set.
        return !identity.empty() && SameDeviceIdentity(identity, rules_.pinnedIdentity)
                   ? Verdict::Serve
                   : Verdict::LeaveAlone;
    }
    if (rules_.connectionRequestSent && !rules_.anyDevice) {
        return inform.hasEvent(kConnectionRequestEvent) ? Verdict::Serve : Verdict::LeaveAlone;
    }
    return Verdict::Serve;
}

DeviceAdmission::Verdict DeviceAdmission::admitInform(const InformDetails& inform,
                                                      const HttpRequest& request,
                                                      std::string* cookie) {
    const Verdict verdict = judge(inform);
    // Only the first Serve latches; later Serves of the same device keep the stored identity.
    if (verdict == Verdict::Serve && !served_) {
        served_ = true;
        servedIdentity_ = inform.identity();
    }
    if (verdict == Verdict::LeaveAlone) noteLeftAlone(inform.identity(), request.remoteAddress);
    *cookie = NewCookie();
    remember(request.connectionId, *cookie, request.remoteAddress, verdict);
    return verdict;
}

DeviceAdmission::Verdict DeviceAdmission::verdictFor(const HttpRequest& request) const {
    if (const std::string cookie = CookieValue(request.cookie, kCookieName); !cookie.empty()) {
        if (const auto found = byCookie_.find(cookie); found != byCookie_.end()) {
            return found->second;
        }
    }
    if (request.connectionId != 0) {
        if (const auto found = byConnection_.find(request.connectionId);
            found != byConnection_.end()) {
            return found->second;
        }
    }
    if (const auto found = byAddress_.find(request.remoteAddress); found != byAddress_.end()) {
        return found->second;
    }
    // A sender no Inform introduced.
    return rules_.hearOnly ? Verdict::Hear : Verdict::LeaveAlone;
}

bool DeviceAdmission::pinsServedDevice() const {
    // True only when the served device was chosen without a pin, anyDevice or hearOnly.
    return served_ && !servedIdentity_.empty() && rules_.pinnedIdentity.empty() &&
           !rules_.anyDevice && !rules_.hearOnly;
}

void DeviceAdmission::remember(std::uint64_t connection, const std::string& cookie,
                               const std::string& address, Verdict verdict) {
    if (connection != 0) {
        // The second member is true only for a new key, so each connection is queued once; a
        // reassigned one keeps its old place.
        if (byConnection_.insert_or_assign(connection, verdict).second) {
            connectionOrder_.push_back(connection);
        }
        if (connectionOrder_.size() > kMostSessions) {
            byConnection_.erase(connectionOrder_.front());
            connectionOrder_.pop_front();
        }
    }
    byCookie_.emplace(cookie, verdict);
    cookieOrder_.push_back(cookie);
    // Trimming one per call keeps both maps at most kMostSessions.
    if (cookieOrder_.size() > kMostSessions) {
        byCookie_.erase(cookieOrder_.front());
        cookieOrder_.pop_front();
    }
    // Known addresses are still updated once the map is full, so a device keeping neither
    // connection nor cookie follows its latest Inform.
    if (byAddress_.size() < kMostSessions || byAddress_.contains(address)) {
        byAddress_.insert_or_assign(address, verdict);
    }
}

std::vector<LeftAloneDevice> DeviceAdmission::leftAlone() const {
    std::vector<LeftAloneDevice> others;
    for (const LeftAloneDevice& device : leftAlone_) {
        // Drops entries of the served device recorded before it was served, such as sessions
        // before it answered the connection request.
        if (served_ && !servedIdentity_.empty() &&
            SameDeviceIdentity(device.identity, servedIdentity_)) {
            continue;
        }
        others.push_back(device);
    }
    return others;
}

void DeviceAdmission::noteLeftAlone(const std::string& identity, const std::string& address) {
    for (const LeftAloneDevice& known : leftAlone_) {
        if (SameDeviceIdentity(known.identity, identity) && known.address == address) return;
    }
    constexpr std::size_t kMostNamed = 64;
    // Past 64 entries, further devices are not recorded.
    if (leftAlone_.size() < kMostNamed) leftAlone_.push_back({identity, address});
}

}  // namespace halyard
