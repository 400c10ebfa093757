#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace halyard {

// What one run takes from a device before it stops: the desktop program has
// no time limit, so without these a device (or whoever holds its address)
// could fill memory and disk for as long as the operator leaves it running.
struct RunLimits {
    std::size_t maxPosts = 100'000;                       // POSTs answered
    std::size_t maxRows = 2'000'000;                      // parameters read
    std::uint64_t maxBodyBytes = std::uint64_t{4} << 30;  // all POST bodies together
    // Wrong ACS credentials from one address, after the first few: their
    // refusal waits this long, doubling up to the longest.
    std::chrono::milliseconds loginDelay{250};
    std::chrono::milliseconds longestLoginDelay{8000};
};

}  // namespace halyard
