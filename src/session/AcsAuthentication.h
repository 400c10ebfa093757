#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/RequestChannel.h"

namespace halyard {

// How the ACS asks a device for its credentials: the device setting
// ACSAuthentication. A device stored before the setting existed has none and
// keeps Basic, as it always had; a new device gets Digest.
enum class AcsAuthScheme { Basic, Digest };
inline constexpr const char* kAcsAuthDigest = "digest";
inline constexpr const char* kAcsAuthBasic = "basic";
// An address as the listener names its peers (inet_ntop form), when `host` is
// a literal IPv4 or IPv6 address (brackets allowed); "" for a host name.
std::string LiteralAddress(std::string_view host);

// The stored text's scheme: "digest", or "basic" and nothing; nullopt for any
// other text.
std::optional<AcsAuthScheme> ParseAcsAuthentication(std::string_view stored);
const char* AcsAuthenticationText(AcsAuthScheme scheme);

// The ACS side of HTTP authentication: the challenge a device gets and the
// check of what it presents. Basic compares the decoded user name (letter case
// ignored) and password (exactly). Digest is MD5 with qop=auth: its nonces are
// drawn at random by each run (so none of an earlier run is taken), last
// kNonceLifetime, and take each nonce count once, rising; a stale or replayed
// nonce gets a fresh challenge marked stale, which is no refused login.
class AcsAuthentication {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr const char* kRealm = "Halyard";
    static constexpr std::chrono::seconds kNonceLifetime{300};
    // Nonces a run remembers at once; the oldest goes first.
    static constexpr std::size_t kNoncesKept = 64;

    AcsAuthentication(AcsAuthScheme scheme, std::string username, std::string password);

    struct Verdict {
        bool accepted = false;
        // Credentials were presented and are wrong (counted against a guesser).
        bool wrongCredentials = false;
        // Right credentials on a nonce that expired or was used: challenge again.
        bool stale = false;
        // What the operator is told of a refusal ("Fault: ...").
        std::string fault;
    };
    Verdict check(const HttpRequest& request, Clock::time_point now);
    // The 401 reply that asks for credentials; a Digest one carries a new nonce.
    HttpReply challenge(Clock::time_point now, bool stale = false);

    AcsAuthScheme scheme() const { return scheme_; }

  private:
    struct Nonce {
        std::string value;
        Clock::time_point issued;
        std::uint32_t lastCount = 0;
    };

    Verdict checkBasic(const std::string& header) const;
    Verdict checkDigest(const HttpRequest& request, Clock::time_point now);

    AcsAuthScheme scheme_;
    std::string username_;
    std::string password_;
    std::string opaque_;
    std::vector<Nonce> nonces_;
};

// Whether the device has given up after refused credentials: it closed its
// connection after a refusal and did not come back within kComeBackWithin, or
// it was refused kMostRefusals times. Then waiting longer only keeps the
// operator from the answer. Only the address the connection request went to
// counts: another host's wrong guesses are the login throttle's business and
// end nothing; with no address known, nothing ends the run early.
class RefusalWatch {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kComeBackWithin{10};
    static constexpr std::size_t kMostRefusals = 3;

    explicit RefusalWatch(std::string deviceAddress) : device_(std::move(deviceAddress)) {}

    // A request came from `address`: it has not gone.
    void requestFrom(const std::string& address);
    // Its credentials were refused; true once that makes kMostRefusals.
    bool refused(const std::string& address);
    // `address` closed a connection on which it was refused.
    void closedAfterRefusal(const std::string& address, Clock::time_point now);
    // When the device counts as gone unless it comes back first.
    std::optional<Clock::time_point> deadline() const { return deadline_; }
    bool givenUp(Clock::time_point now) const { return deadline_ && now >= *deadline_; }

  private:
    std::string device_;
    std::size_t refusals_ = 0;
    std::optional<Clock::time_point> deadline_;
};

}  // namespace halyard
