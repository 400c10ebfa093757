#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "session/RequestChannel.h"

namespace halyard {

// Slows down whoever keeps presenting wrong ACS credentials: after a few
// failures from one address, each further refusal from it is held back for a
// delay that doubles up to a ceiling. Only the refusals wait, so the device,
// once it presents the right credentials, is served as fast as ever.
class LoginThrottle {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kFreeFailures = 3;
    // Addresses followed one by one; past this, the rest share one count.
    static constexpr std::size_t kAddressesFollowed = 4096;

    LoginThrottle(std::chrono::milliseconds firstDelay, std::chrono::milliseconds longestDelay);

    // Counts a failure from `address`; the delay its refusal gets (zero for
    // the first few).
    std::chrono::milliseconds failed(const std::string& address);

    // A refusal held back until `due`.
    void hold(std::uint64_t id, HttpReply reply, Clock::time_point due);
    std::optional<Clock::time_point> nextDue() const;
    // Sends the held refusals that are due (all of them with `all`).
    void release(RequestChannel& channel, bool all);

    struct Slowed {
        std::string address;
        std::size_t refusals = 0;  // refusals held back
        std::chrono::milliseconds longest{0};
    };
    // The addresses whose refusals were held back, for the log.
    std::vector<Slowed> slowed() const;

  private:
    struct Failures {
        std::size_t count = 0;
        std::chrono::milliseconds longest{0};
    };
    struct Held {
        Clock::time_point due;
        std::uint64_t id;
        HttpReply reply;
    };

    std::chrono::milliseconds firstDelay_;
    std::chrono::milliseconds longestDelay_;
    std::unordered_map<std::string, Failures> failures_;
    std::vector<Held> held_;  // at most one per open connection
};

}  // namespace halyard
