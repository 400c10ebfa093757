#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace halyard::test {

// Waits for a condition another thread makes true, without running the Qt
// event loop; false when the deadline passed first.
inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace halyard::test
