#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "cwmp/InformFields.h"
#include "session/RequestChannel.h"

namespace halyard {

// Which devices a run serves, of all that inform on its port.
struct AdmissionRules {
    // The device's stored DeviceIdentity: only an Inform naming it is served.
    std::string pinnedIdentity;
    // Nothing pinned and a connection request sent: only the device that
    // answers it (its Inform carries "6 CONNECTION REQUEST") is served.
    bool connectionRequestSent = false;
    // Listen-only with nothing pinned: whichever device informs first is
    // served, and nothing is pinned.
    bool anyDevice = false;
    // Only listen: every device is answered and recorded, none is served.
    bool hearOnly = false;
};

// A device whose session was answered without acting on it.
struct LeftAloneDevice {
    std::string identity;  // "" when its Inform named no serial number
    std::string address;
};

// Tells, for each POST, whether it belongs to the session of the device the
// run serves. An Inform opens a CWMP session and is judged by the device it
// names; every later message of that session is known by its connection, by
// the cookie its InformResponse set (for devices that reconnect), or, for a
// device that keeps neither, by the last Inform from its address. Once one
// device is served, the run serves no other.
class DeviceAdmission {
  public:
    enum class Verdict { Serve, LeaveAlone, Hear };

    explicit DeviceAdmission(AdmissionRules rules);

    // Judges the Inform and remembers the verdict for the rest of its
    // session; *cookie is the session's cookie, for its InformResponse.
    Verdict admitInform(const InformDetails& inform, const HttpRequest& request,
                        std::string* cookie);
    // The verdict of the session a later message belongs to. A message that
    // belongs to no known session is left alone: no Inform named its sender.
    Verdict verdictFor(const HttpRequest& request) const;

    // Whether a device has been served, and which.
    bool served() const { return served_; }
    const std::string& servedIdentity() const { return servedIdentity_; }
    // Whether the served device should be pinned to the stored profile.
    bool pinsServedDevice() const;
    // Devices other than the one served that were left alone, each once (a
    // session of the served device left alone before it answered the
    // connection request is not another device).
    std::vector<LeftAloneDevice> leftAlone() const;

    static constexpr const char* kCookieName = "HalyardSession";
    static constexpr std::size_t kMostSessions = 4096;

  private:
    Verdict judge(const InformDetails& inform) const;
    void remember(std::uint64_t connection, const std::string& cookie, const std::string& address,
                  Verdict verdict);
    void noteLeftAlone(const std::string& identity, const std::string& address);

    AdmissionRules rules_;
    bool served_ = false;
    std::string servedIdentity_;
    std::vector<LeftAloneDevice> leftAlone_;
    // Bounded: the oldest sessions are forgotten first.
    std::unordered_map<std::uint64_t, Verdict> byConnection_;
    std::unordered_map<std::string, Verdict> byCookie_;
    std::unordered_map<std::string, Verdict> byAddress_;
    std::deque<std::uint64_t> connectionOrder_;
    std::deque<std::string> cookieOrder_;
};

// The cookie a request carries under `name`, or "".
std::string CookieValue(std::string_view header, std::string_view name);

}  // namespace halyard
