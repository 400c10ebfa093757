// A stranger's request never ends the operator's run; a gateway that drops
// its session on a branch read is read by full names in its next one.
#include <thread>

#include "../support/RawClient.h"
#include "CliSimFixture.h"
#include "cli/ExitCodes.h"

namespace halyard::test {
namespace {

constexpr const char* kDeviceInfo = "InternetGatewayDevice.DeviceInfo.";

// A browser on another host opens the ACS URL while the run waits for the
// device; the device's own session then completes the read.
TEST_F(CliSim, GetAndOptionsFromAnotherHostLeaveTheRunWaiting) {
    startSimAndDevice();
    CliResult result;
    std::thread runner([&] { result = cli({"get", "Gateway", kDeviceInfo, "--listen-only"}); });
    for (const std::string verb : {"GET", "OPTIONS"}) {
        const bool answered = WaitFor([&] {
            RawClient browser("127.0.0.2", acsPort_);
            if (!browser.connected()) return false;
            browser.send(verb + " /acs HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
            return browser.readStatus() == (verb == "GET" ? 200 : 501);
        });
        EXPECT_TRUE(answered) << verb;
    }
    EXPECT_TRUE(sim_->requestSession("2 PERIODIC")) << sim_->lastSessionError();
    runner.join();
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("InternetGatewayDevice.DeviceInfo.SerialNumber,"), std::string::npos)
        << result.out;
    EXPECT_NE(operationLog().find("Answered a GET from 127.0.0.2"), std::string::npos);
}

// The simulator closes its connection on a values request of a partial path
// and informs again two seconds later: the values come by full names then,
// and the operator is told how to spare that step.
TEST_F(CliSim, DroppedBranchReadIsReadByNamesInTheNextSession) {
    SimOptions options = simOptions();
    options.dropOnBranchValues = true;
    startSimAndDevice(options);
    const auto result = cli({"get", "Gateway", kDeviceInfo, "--timeout", "60"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("InternetGatewayDevice.DeviceInfo.SerialNumber,CV22000001"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.err.find("Setting \"values by name\" (ValuesByName) for this device spares "
                              "that step."),
              std::string::npos)
        << result.err;
    const std::string log = operationLog();
    EXPECT_NE(log.find("Reading values by full names: the device dropped its session after a "
                       "branch read"),
              std::string::npos);
    // The branch was asked for once; every later values request names parameters.
    const auto asked = sim_->rpcsAsked();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "GetParameterNames"), 1);
    EXPECT_GE(std::count(asked.begin(), asked.end(), "GetParameterValues"), 2);
}

}  // namespace
}  // namespace halyard::test
