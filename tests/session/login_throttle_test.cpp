// Wrong ACS credentials from one address are answered ever more slowly after
// the first few, and told once in the log; the device, presenting the right
// ones meanwhile, is served at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/HostileLan.h"
#include "../support/OperationRunFixture.h"
#include "../support/RawClient.h"
#include "session/LoginThrottle.h"

namespace halyard {
namespace {

using std::chrono::milliseconds;
using test::RawClient;

TEST(LoginThrottle, DelaysDoubleAfterTheFreeFailuresUpToTheLongest) {
    LoginThrottle throttle(milliseconds{250}, milliseconds{1000});
    std::vector<long> delays;
    for (int i = 0; i < 7; ++i) delays.push_back(throttle.failed("192.0.2.9").count());
    // With a 250 ms base and a 1000 ms cap, failures 1–3 are free, then 250, 500, and 1000 ms, and
    // the delay stays at the cap.
    EXPECT_EQ(delays, (std::vector<long>{0, 0, 0, 250, 500, 1000, 1000}));
    EXPECT_EQ(throttle.failed("192.0.2.10").count(), 0) << "each address has its own count";
    const auto slowed = throttle.slowed();
    ASSERT_EQ(slowed.size(), 1u);
    EXPECT_EQ(slowed[0].address, "192.0.2.9");
    EXPECT_EQ(slowed[0].refusals, 4u);
    EXPECT_EQ(slowed[0].longest, milliseconds{1000});
}

class LoginThrottleRun : public test::OperationRunFixture {};

TEST_F(LoginThrottleRun, AGuesserWaitsWhileTheDeviceGetsIn) {
    profile_.ACSUsername = "acs";
    profile_.ACSPassword = "right";
    OperationRunOptions options{true, true, false};
    // Both the base and the cap are 60 s, so the fourth guess stays pending for the whole test
    // until the run's end answers it.
    options.limits.loginDelay = milliseconds{60'000};  // held until the run ends
    options.limits.longestLoginDelay = milliseconds{60'000};
    auto run = makeRun(options);
    run->start(OperationRequest{}, "dev", std::make_shared<test::RecordingObserver>());
    test::ScriptedDevice device(acsUrl());
    test::WireReply reply;
    ASSERT_TRUE(informOnceListening(device, reply));  // no credentials yet: challenged

    const std::string guess = test::PostHead(test::BasicAuthorization("acs:guess"), 0);
    for (int i = 0; i < 3; ++i) {
        RawClient guesser("127.0.0.2", acsPort_);
        ASSERT_TRUE(guesser.send(guess));
        EXPECT_EQ(guesser.readStatus(), 401) << "guess " << i << " is answered at once";
    }
    RawClient slowed("127.0.0.2", acsPort_);
    ASSERT_TRUE(slowed.send(guess));

    device.setAuthorization(test::BasicAuthorization("acs:right"));
    EXPECT_EQ(device.post(test::CpeEnvelope("1", "<cwmp:Inform></cwmp:Inform>")).status, 200);
    EXPECT_FALSE(slowed.answered()) << "the fourth guess still waits";
    EXPECT_EQ(device.post("").status, 204);
    EXPECT_EQ(slowed.readStatus(), 401) << "the end of the run answers it";
    run->wait();

    const std::string log = operationLog();
    std::size_t failures = 0;
    for (auto at = log.find("Authentication failed"); at != std::string::npos;
         at = log.find("Authentication failed", at + 1)) {
        ++failures;
    }
    // The three immediate refusals are each logged as "Authentication failed". The delayed one
    // appears only in the single closing summary line with its longest delay.
    EXPECT_EQ(failures, 3u);
    EXPECT_NE(log.find(" 1 more failed login from 127.0.0.2 was answered after a growing delay "
                       "(up to 60000 ms)\r\n"),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace halyard
