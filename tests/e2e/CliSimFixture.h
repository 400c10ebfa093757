#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "LoopbackSim.h"
#include "sim/CpeSimulator.h"

namespace halyard::test {

// halyard-cli in-process against a simulated gateway stored as "Gateway".
class CliSim : public CliTest {
  protected:
    void SetUp() override {
        CliTest::SetUp();
        acsPort_ = FreeLoopbackPort();
    }
    void TearDown() override {
        if (sim_) sim_->stop();
        CliTest::TearDown();
    }

    SimOptions simOptions() const {
        return LoopbackSimOptions("http://127.0.0.1:" + std::to_string(acsPort_) + "/acs/");
    }
    void startSim(SimOptions options) { StartSim(sim_, std::move(options)); }
    // The gateway as an operator would store it; the CPE password from stdin.
    void addDevice(std::uint16_t cpePort, bool withCpeCredentials = true) {
        std::vector<std::string> args = {
            "device", "set", "Gateway", "--acs-port", std::to_string(acsPort_), "--acs-path",
            "/acs", "--cpe-address", "127.0.0.1", "--cpe-port", std::to_string(cpePort),
            // A new gateway behind the same name, as when
            // one is swapped for another on the bench.
            "--identity", ""};
        if (withCpeCredentials) {
            args.insert(args.end(), {"--cpe-username", "cpe", "--cpe-password-stdin"});
        }
        auto set = run(args, Options().input("secret\n"));
        ASSERT_EQ(set.code, 0) << set.err;
    }
    void startSimAndDevice(SimOptions options) {
        startSim(std::move(options));
        addDevice(sim_->connectionRequestPort());
    }
    void startSimAndDevice() { startSimAndDevice(simOptions()); }

    CliResult cli(std::vector<std::string> args, Options options = {}) {
        args.push_back("--loopback-only");
        auto result = run(args, options);
        // Each run ends with the device idle again, ready for the next one.
        if (sim_) {
            EXPECT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
        }
        return result;
    }

    std::uint16_t acsPort_ = 0;
    std::unique_ptr<CpeSimulator> sim_;
};

}  // namespace halyard::test
