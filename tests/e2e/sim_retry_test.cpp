// A session that fails on the way to the ACS is tried again after TR-069's
// back-off wait.
#include <gtest/gtest.h>

#include <cstdlib>

#include "SimFixture.h"
#include "sim/SessionRetry.h"

namespace halyard::test {
namespace {

TEST(SimRetryWindow, GrowsByTheMultiplierUpToTheTenthRetry) {
    struct Case {
        unsigned retry;
        double minWait;
        unsigned multiplier;
        double low;
        double high;
    };
    const std::vector<Case> cases = {
        {1, 5, 2000, 5, 10},       {2, 5, 2000, 10, 20},      {3, 5, 2000, 20, 40},
        {10, 5, 2000, 2560, 5120}, {11, 5, 2000, 2560, 5120}, {40, 5, 2000, 2560, 5120},
        {1, 0.2, 2000, 0.2, 0.4},  {2, 1, 1500, 1.5, 2.25},   {3, 10, 1000, 10, 10},
        {0, 5, 2000, 5, 10},  // there is no retry 0; taken as the first
    };
    for (const auto& c : cases) {
        RetryWindow window = SessionRetryWindow(c.retry, c.minWait, c.multiplier);
        EXPECT_DOUBLE_EQ(window.low, c.low) << c.retry << " " << c.minWait << " " << c.multiplier;
        EXPECT_DOUBLE_EQ(window.high, c.high) << c.retry << " " << c.minWait << " " << c.multiplier;
    }
}

// The simulator's verbose lines are kept: the retry line is what an operator sees.
class SimRetry : public SimFixture {
  protected:
    SimOptions retryOptions(double minWait) {
        auto options = baseOptions();
        options.retryMinWaitSeconds = minWait;
        options.verbose = true;
        options.logSink = log_.sink();
        return options;
    }

    std::vector<std::string> retryLines() const { return log_.startingWith(kRetryLine); }

    // The wait each retry line announces lies in its window (printed to a tenth).
    static void expectRetries(const std::vector<std::string>& lines, double minWait,
                              const std::vector<unsigned>& retries) {
        ASSERT_EQ(lines.size(), retries.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].ends_with(" seconds (retry " + std::to_string(retries[i]) + ")"))
                << lines[i];
            double seconds = std::strtod(lines[i].c_str() + kRetryLine.size(), nullptr);
            RetryWindow window = SessionRetryWindow(retries[i], minWait, 2000);
            EXPECT_GE(seconds, window.low - 0.05) << lines[i];
            EXPECT_LE(seconds, window.high + 0.05) << lines[i];
        }
    }

    static inline const std::string kRetryLine = "will retry the session in ";

    LogLines log_;
};

TEST_F(SimRetry, OnlyFailuresOnTheWayToTheAcsAreRetried) {
    struct Case {
        unsigned status;  // the ACS's answer to the first Inform; 0: the connection is dropped
        bool retried;
    };
    const std::vector<Case> cases = {
        {0, true},    {500, true},  {503, true},
        {404, true},  {401, false},  // wrong credentials: trying again would not help
        {200, false},  // an empty 200 is no InformResponse: the ACS is not failing, but wrong
    };
    for (const auto& c : cases) {
        log_.clear();
        startSim(retryOptions(0.2));
        std::size_t before = acs_.posts().size();
        acs_.failNextPosts(1, c.status);
        ASSERT_TRUE(sim_->requestSession("6 CONNECTION REQUEST"));
        if (!c.retried) {
            ASSERT_TRUE(sim_->waitForSessions(1, std::chrono::seconds(10)));
            // The retry line would have been written before the session thread went idle.
            ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
            EXPECT_NE(sim_->lastSessionError(), "") << c.status;
            EXPECT_TRUE(retryLines().empty()) << c.status;
            sim_->stop();
            EXPECT_EQ(acs_.posts().size(), before + 1) << c.status;
            continue;
        }
        ASSERT_TRUE(sim_->waitForSessions(2, std::chrono::seconds(10))) << c.status;
        EXPECT_EQ(sim_->lastSessionError(), "") << c.status;
        sim_->stop();
        auto posts = acs_.posts();
        ASSERT_EQ(posts.size(), before + 3) << c.status;
        // The retry is the same session again: same event, one retry counted.
        for (std::size_t i : {before, before + 1}) {
            EXPECT_EQ(AllTextsOf(posts[i].body, "EventCode"),
                      std::vector<std::string>{"6 CONNECTION REQUEST"});
        }
        EXPECT_EQ(TextOf(posts[before].body, "RetryCount"), "0");
        EXPECT_EQ(TextOf(posts[before + 1].body, "RetryCount"), "1");
        EXPECT_EQ(posts[before + 2].body, "");
        expectRetries(retryLines(), 0.2, {1});
    }
}

TEST_F(SimRetry, WaitsGrowUntilASessionSucceedsThenStartOver) {
    startSim(retryOptions(0.1));
    acs_.failNextPosts(2, 500);
    ASSERT_TRUE(sim_->requestSession("6 CONNECTION REQUEST"));
    ASSERT_TRUE(sim_->waitForSessions(3, std::chrono::seconds(10)));
    EXPECT_EQ(sim_->lastSessionError(), "");
    ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));

    acs_.failNextPosts(1, 500);
    ASSERT_TRUE(sim_->requestSession("6 CONNECTION REQUEST"));
    ASSERT_TRUE(sim_->waitForSessions(5, std::chrono::seconds(10)));
    EXPECT_EQ(sim_->lastSessionError(), "");
    sim_->stop();

    std::vector<std::string> retryCounts;
    for (const auto& inform : acs_.informs())
        retryCounts.push_back(TextOf(inform.body, "RetryCount"));
    EXPECT_EQ(retryCounts, (std::vector<std::string>{"0", "1", "2", "0", "1"}));
    expectRetries(retryLines(), 0.1, {1, 2, 1});
}

TEST_F(SimRetry, ARefusedConnectionIsRetriedToo) {
    auto options = retryOptions(0.1);
    options.acsUrl = "http://127.0.0.1:1/acs";  // nothing listens on port 1
    startSim(options);
    ASSERT_TRUE(sim_->requestSession("6 CONNECTION REQUEST"));
    ASSERT_TRUE(acs_.waitFor([&] { return retryLines().size() >= 3; }));
    sim_->stop();
    auto failures = log_.startingWith("session failed: POST to the ACS failed");
    EXPECT_GE(failures.size(), 3u);
    auto lines = retryLines();
    lines.resize(3);
    expectRetries(lines, 0.1, {1, 2, 3});
}

TEST_F(SimRetry, StopEndsTheWaitAtOnce) {
    startSim(retryOptions(60));
    acs_.failNextPosts(1, 500);
    ASSERT_TRUE(sim_->requestSession("6 CONNECTION REQUEST"));
    ASSERT_TRUE(acs_.waitFor([&] { return !retryLines().empty(); }));
    auto started = std::chrono::steady_clock::now();
    sim_->stop();
    // The wait is a minute at least; a generous bound tells it was cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(acs_.informs().size(), 1u);
}

TEST_F(SimRetry, MinimumWaitZeroNeverRetries) {
    startSim(retryOptions(0));
    acs_.failNextPosts(1, 500);
    ASSERT_TRUE(sim_->requestSession("6 CONNECTION REQUEST"));
    ASSERT_TRUE(sim_->waitForSessions(1, std::chrono::seconds(10)));
    ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(sim_->lastSessionError(), "expected InformResponse, got HTTP status 500");
    EXPECT_TRUE(retryLines().empty());
}

}  // namespace
}  // namespace halyard::test
