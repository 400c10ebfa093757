// A whole read of a generated 10,000-parameter gateway, connection request
// and all, while other hosts on the LAN attack the ACS port.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "../support/HostileLan.h"
#include "../support/Loopback.h"
#include "../support/TempFolder.h"
#include "cwmp/ParameterTypes.h"
#include "results/ResultsTable.h"
#include "session/OperationRun.h"
#include "session/SessionLogs.h"
#include "sim/CpeSimulator.h"

namespace halyard {
namespace {

class CountingObserver : public SessionObserver {
  public:
    void setStatusLine(const std::string&) override {}
    void closeWaitDialog() override {}
    void showMessage(const std::string& text) override { message_ = text; }
    std::optional<Credentials> askCredentials(const std::string&) override { return {}; }
    std::string message_;
};

TEST(HostileLanSim, GeneratedGatewayIsReadWholeWhileOtherHostsMisbehave) {
    const long rssBefore = test::PeakRssKiB();
    // The ACS takes a port of the system's choosing; the device learns it
    // once the run has bound it.
    SimOptions options;
    options.acsUrl = "http://127.0.0.1:0/acs";
    options.acsUsername = "acs";
    options.acsPassword = "pw";
    options.listenPort = 0;
    options.crUsername = "cpe";
    options.crPassword = "secret";
    options.generate = 10000;
    CpeSimulator sim(options);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;

    DeviceProfile profile;
    profile.ACSPort = "0";
    profile.ACSPath = "/acs";
    profile.CPEPort = std::to_string(sim.connectionRequestPort());
    profile.CPEPath = "/";
    profile.CPEAddress = "127.0.0.1";
    profile.ACSUsername = "acs";
    profile.ACSPassword = "pw";
    profile.CPEUsername = "cpe";
    profile.CPEPassword = "secret";

    test::TempFolder folder;
    SessionLogs logs(folder.path());
    ResultsTable results;
    ParameterTypes types;
    // The attack is under way before the connection request goes out.
    test::Tally tally;
    std::optional<test::HostileLan> lan;
    OperationEnvironment env{logs,
                             results,
                             types,
                             [&](const std::string&) { return profile; },
                             {},
                             {},
                             [&](std::uint16_t port) {
                                 sim.setAcsUrl("http://127.0.0.1:" + std::to_string(port) + "/acs");
                                 lan.emplace(port, tally);
                                 lan->start();
                             }};
    OperationRunOptions runOptions{false, true};
    runOptions.acceptPortZero = true;
    OperationRun run(env, runOptions);

    auto observer = std::make_shared<CountingObserver>();
    OperationRequest request;
    request.caption = captions::kReadParameters;
    request.parameterPath = "InternetGatewayDevice.";
    const auto started = std::chrono::steady_clock::now();
    run.start(request, "sim", observer);
    ASSERT_TRUE(lan) << "the ACS port was not bound";
    ASSERT_TRUE(test::WaitFor([&] { return run.finished(); }, std::chrono::seconds(120)));
    run.wait();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    lan->stop();
    const long rssAfter = test::PeakRssKiB();

    EXPECT_EQ(run.outcome(), RunOutcome::Completed);
    EXPECT_EQ(run.result().message, "");
    EXPECT_EQ(observer->message_, "");
    // Every parameter and object of the device, with its value and mark.
    std::size_t expected = 0;
    for (const ModelEntry& entry : sim.model().entries()) {
        if (entry.name == request.parameterPath) continue;
        ++expected;
        const auto row = results.findRowExact(entry.name);
        ASSERT_TRUE(row) << entry.name;
        const ResultRow shown = results.row(*row);
        // A device reads passwords back as empty text.
        const bool secret = entry.name.ends_with("Password");
        if (!entry.object) {
            ASSERT_EQ(shown.value, secret ? "" : entry.value) << entry.name;
        }
        ASSERT_EQ(shown.writable, entry.writable) << entry.name;
    }
    EXPECT_GE(expected, 10000u);
    EXPECT_EQ(results.rowCount(), expected);

    std::printf("hostile LAN against halyard-cpe-sim --generate 10000: %zu rows in %.2f s\n",
                expected, seconds);
    std::vector<std::string> unexpected;
    // A request still arriving as the run ends is answered 503 while the
    // ACS closes, or finds the port closed; which one is down to timing.
    const int total = test::PrintTally(tally, &unexpected, {"503", "closed"});
    EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(unexpected);
    std::printf("  requests %d; peak RSS %ld KiB -> %ld KiB\n", total, rssBefore, rssAfter);
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    // Sanitizers' shadow memory and quarantine make the figure meaningless there.
    EXPECT_LT(rssAfter - rssBefore, 256 * 1024) << "KiB";
#endif
    sim.stop();
}

}  // namespace
}  // namespace halyard
