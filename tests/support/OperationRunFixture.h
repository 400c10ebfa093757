#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "../support/Loopback.h"
#include "../support/TempFolder.h"
#include "ListenerHarness.h"
#include "ScriptedDevice.h"
#include "cwmp/ParameterTypes.h"
#include "results/ResultsTable.h"
#include "session/OperationRun.h"
#include "session/SessionLogs.h"

namespace halyard::test {

// One OperationRun for a device stored as `profile_`, listening on loopback
// at a port the system chooses, with its logs in a fresh folder; a scripted
// device plays the gateway.
class OperationRunFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        logs_ = std::make_unique<SessionLogs>(folder_.path());
        profile_.ACSPort = "0";
        profile_.ACSPath = "/acs";
    }

    std::unique_ptr<OperationRun> makeRun(OperationRunOptions options) {
        options.acceptPortZero = acceptPortZero_;
        OperationEnvironment env{*logs_,
                                 results_,
                                 types_,
                                 [this](const std::string&) {
                                     if (profileUnreadable_) throw std::runtime_error("disk I/O");
                                     return profile_;
                                 },
                                 [] { return std::string("http://127.0.0.1:1/"); },
                                 [this](const std::string& device, const std::string& url) {
                                     keptUrl_ = device + " " + url;
                                 },
                                 [this](std::uint16_t port) { acsPort_ = port; },
                                 [this](const std::string& device, const std::string& root) {
                                     keptRoot_ = device + " " + root;
                                 }};
        return std::make_unique<OperationRun>(env, options);
    }
    std::unique_ptr<OperationRun> makeRun(bool listenOnly) {
        return makeRun(OperationRunOptions{listenOnly, true});
    }
    // Where the device finds the run started last.
    std::string acsUrl() const { return "http://127.0.0.1:" + std::to_string(acsPort_) + "/acs"; }
    std::string operationLog() const { return ReadFileBytes(logs_->operationLogPath()); }

    // Posts the device's Inform as soon as the listener takes it; false when it never did.
    static bool informOnceListening(
        ScriptedDevice& device, WireReply& reply,
        const std::string& inform = CpeEnvelope("1", "<cwmp:Inform></cwmp:Inform>")) {
        return WaitFor([&] {
            reply = device.post(inform);
            return !reply.failed;
        });
    }

    TempFolder folder_;
    std::unique_ptr<SessionLogs> logs_;
    ResultsTable results_;
    ParameterTypes types_;
    DeviceProfile profile_;
    bool profileUnreadable_ = false;
    bool acceptPortZero_ = true;
    std::string keptUrl_;        // "device url" given to keepReportedUrl
    std::string keptRoot_;       // "device root" given to keepDataModelRoot
    std::uint16_t acsPort_ = 0;  // the port the run started last listens on
};

}  // namespace halyard::test
