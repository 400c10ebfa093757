#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/CpeSimulator.h"

namespace halyard::test {

// A simulated gateway that reports to acsUrl and takes connection requests on
// a loopback port of the system's choosing, with the credentials cpe/secret.
inline SimOptions LoopbackSimOptions(std::string acsUrl) {
    SimOptions options;
    options.acsUrl = std::move(acsUrl);
    options.listenPort = 0;
    options.crUsername = "cpe";
    options.crPassword = "secret";
    // A session the test ended on purpose must not come back seconds later
    // into the next step; the retry tests switch it on themselves.
    options.retryMinWaitSeconds = 0;
    return options;
}

// Starts a simulator into `sim`; a failed start fails the test with the reason.
inline void StartSim(std::unique_ptr<CpeSimulator>& sim, SimOptions options) {
    sim = std::make_unique<CpeSimulator>(std::move(options));
    std::string error;
    ASSERT_TRUE(sim->start(&error)) << error;
}

// Verbose lines of a simulator, kept for the test to read.
class LogLines {
  public:
    std::function<void(const std::string&)> sink() {
        return [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        };
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    // The lines that start with `head`, in order.
    std::vector<std::string> startingWith(const std::string& head) const {
        std::vector<std::string> out;
        for (const auto& line : lines())
            if (line.starts_with(head)) out.push_back(line);
        return out;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace halyard::test
