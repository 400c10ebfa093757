#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace halyard {

// Keeps the log of refused requests short under a flood: the first few
// refusals of one address in a minute get a line each; the rest are counted
// and said in one line once that minute has passed, or when the run ends
// ("Refused 5,000 more requests from 192.0.2.9 in the last minute").
class RefusalSummary {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kLinesPerMinute = 5;
    static constexpr std::chrono::minutes kWindow{1};
    // Addresses followed one by one; past this, the rest share one count.
    static constexpr std::size_t kAddressesFollowed = 4096;

    // Whether this refusal from `address` gets a line of its own.
    bool note(const std::string& address, Clock::time_point now);
    // The summary lines of the minutes that have passed; of every minute
    // still open too with `all`.
    std::vector<std::string> due(Clock::time_point now, bool all);

  private:
    struct Minute {
        Clock::time_point start;
        std::size_t lines = 0;
        std::size_t more = 0;  // refused without a line of their own
    };
    std::unordered_map<std::string, Minute> minutes_;
    Clock::time_point nextDue_ = Clock::time_point::max();
};

}  // namespace halyard
