#include <gtest/gtest.h>

#include "session/RunSummary.h"

namespace halyard {
namespace {

struct SummaryCase {
    const char* what;
    OperationRequest request;
    RunResult result;
    std::size_t rows;
    double seconds;
    const char* expected;
};

OperationRequest Read() {
    OperationRequest r;
    r.parameterPath = "InternetGatewayDevice.";
    return r;
}
OperationRequest Set() {
    OperationRequest r;
    r.setName = "InternetGatewayDevice.ManagementServer.PeriodicInformInterval";
    r.setValue = "300";
    return r;
}
OperationRequest Download() {
    OperationRequest r;
    r.downloadRequest = "<cwmp:Download>...</cwmp:Download>";
    return r;
}
OperationRequest Reboot() {
    OperationRequest r;
    r.reboot = 1;
    return r;
}
RunResult Ended(RunKind kind, std::string message = {}) {
    RunResult r;
    r.outcome = RunOutcome::Completed;
    r.kind = kind;
    r.message = std::move(message);
    return r;
}
RunResult NoAnswerWithin(unsigned seconds) {
    RunResult r;
    r.outcome = RunOutcome::Stopped;
    r.kind = RunKind::TimedOut;
    r.timeLimitSeconds = seconds;
    return r;
}
RunResult FailedTransfer() {
    RunResult r = Ended(RunKind::Fault);
    r.transferFault = FaultStruct{"9010", "HTTP status 404"};
    return r;
}

TEST(RunSummary, OneLinePerWayARunEnds) {
    const SummaryCase cases[] = {
        {"read", Read(), Ended(RunKind::Success), 1001, 0.42, "Read 1,001 parameters in 0.4 s"},
        {"one row", Read(), Ended(RunKind::Success), 1, 0.05, "Read 1 parameter in 0.1 s"},
        {"set", Set(), Ended(RunKind::Success, "Success: Parameter set."), 0, 1.0,
         "Set InternetGatewayDevice.ManagementServer.PeriodicInformInterval = 300"},
        {"failed download", Download(), FailedTransfer(), 0, 3.0,
         "Download failed: 9010 HTTP status 404"},
        {"download", Download(), Ended(RunKind::Success), 0, 12.31, "Download completed in 12.3 s"},
        {"reboot", Reboot(), Ended(RunKind::Success, "Success: Reboot performed."), 0, 1.0,
         "Success: Reboot performed."},
        {"stopped with rows", Read(), Ended(RunKind::Stopped), 12400, 5.0,
         "Stopped \u2014 the values are incomplete"},
        {"stopped before any row", Read(), Ended(RunKind::Stopped), 0, 5.0, "Stopped"},
        {"fault", Read(), Ended(RunKind::Fault, "Fault: Invalid parameter name (9005)"), 0, 1.0,
         "Fault: Invalid parameter name (9005)"},
        {"error", Read(), Ended(RunKind::Error, "Error: Invalid ACS port number."), 0, 0.0,
         "Error: Invalid ACS port number."},
        {"timed out", Read(), Ended(RunKind::TimedOut), 0, 60.0,
         "Stopped: the device did not answer in time"},
        {"time limit", Read(), NoAnswerWithin(90), 0, 90.0, "Stopped: no answer within 90 seconds"},
        {"incomplete", Reboot(), Ended(RunKind::Incomplete), 0, 1.0,
         "The session ended before the device did what was asked"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunSummaryText(c.request, c.result, c.rows, c.seconds), c.expected) << c.what;
    }
}

TEST(RunSummary, CountsAreGroupedByThousands) {
    EXPECT_EQ(GroupedCount(0), "0");
    EXPECT_EQ(GroupedCount(999), "999");
    EXPECT_EQ(GroupedCount(1000), "1,000");
    EXPECT_EQ(GroupedCount(12400), "12,400");
    EXPECT_EQ(GroupedCount(1234567), "1,234,567");
}

}  // namespace
}  // namespace halyard
