#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace halyard::test {

// Polls a condition another thread makes true, every `step`, instead of a bare
// sleep; false when the deadline passed first.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(10),
                    std::chrono::milliseconds step = std::chrono::milliseconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

}  // namespace halyard::test
