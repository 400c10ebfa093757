#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LoopbackSim.h"
#include "ScriptedAcs.h"
#include "sim/CpeSimulator.h"

namespace halyard::test {

// A scripted ACS and a simulator pointed at it, both on loopback port 0.
class SimFixture : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(acs_.start()); }
    void TearDown() override {
        if (sim_) sim_->stop();
    }

    SimOptions baseOptions() { return LoopbackSimOptions(acs_.url()); }

    void startSim(SimOptions options) { StartSim(sim_, std::move(options)); }
    void startSim() { startSim(baseOptions()); }

    // Runs the script in one connection-requested session and returns what
    // the simulator posted in it (Inform first).
    std::vector<RecordedRequest> runSession(
        std::vector<std::string> script, std::size_t sessions = 1,
        std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        EXPECT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
        acs_.script(std::move(script));
        std::size_t before = sim_->sessionsFinished();
        EXPECT_TRUE(sim_->requestSession("6 CONNECTION REQUEST"));
        EXPECT_TRUE(sim_->waitForSessions(before + sessions, deadline));
        EXPECT_EQ(sim_->lastSessionError(), "");
        return acs_.posts();
    }

    ScriptedAcs acs_;
    std::unique_ptr<CpeSimulator> sim_;
};

}  // namespace halyard::test
