/*
 * Checks RunSummaryText, the one line that sums up a finished run, for each kind of request and
 * each way a run ends, plus DiagnosticsStateOf and GroupedCount. Small builders make an
 * OperationRequest with one field set and a RunResult with a given kind, outcome, time limit or
 * transfer fault. Each table row pairs these with a row count and elapsed seconds, and expects the
 * exact line. A diagnostics state given as an extra argument turns a ping or trace route into a
 * failure line, while a read ignores it.
 */
#include <gtest/gtest.h>

#include "session/RunSummary.h"

namespace halyard {
namespace {

// The rows and seconds go straight to RunSummaryText, and the expected text is compared as the
// whole line.
struct SummaryCase {
    const char* what;
    OperationRequest request;
    RunResult result;
    std::size_t rows;
    double seconds;
    const char* expected;
};

// Each builder sets only the field that marks its kind of request and leaves the rest at their
// defaults.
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
OperationRequest SetValues() {
    OperationRequest r;
    r.setValues = {{"A.B", "xsd:string", "1"}, {"A.C", "xsd:int", "2"}};
    return r;
}
OperationRequest TraceRoute() {
    OperationRequest r;
    r.traceRouteRequest = "<cwmp:SetParameterValues>...</cwmp:SetParameterValues>";
    return r;
}
OperationRequest Methods() {
    OperationRequest r;
    r.getRpcMethods = 1;
    return r;
}
OperationRequest Reboot() {
    OperationRequest r;
    r.reboot = 1;
    return r;
}
// The outcome is Completed; the message stays empty unless one is given, and some summary lines
// repeat it as is.
RunResult Ended(RunKind kind, std::string message = {}) {
    RunResult r;
    r.outcome = RunOutcome::Completed;
    r.kind = kind;
    r.message = std::move(message);
    return r;
}
// The outcome is Stopped and a limit is set, which gives "no answer within 90 seconds" instead of
// the plain timed-out line.
RunResult TimedOutAfter(unsigned seconds) {
    RunResult r = Ended(RunKind::TimedOut);
    r.outcome = RunOutcome::Stopped;
    r.timeLimitSeconds = seconds;
    return r;
}
// The fault's code and string appear in the line: "Download failed: 9010 HTTP status 404".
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
        {"several values", SetValues(), Ended(RunKind::Success), 0, 1.0, "Set 2 values together"},
        {"trace route", TraceRoute(), Ended(RunKind::Success), 17, 4.0,
         "Trace route finished in 4.0 s: 17 rows"},
        {"methods", Methods(), Ended(RunKind::Success), 12, 0.3, "The device supports 12 methods"},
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
        {"time limit", Read(), TimedOutAfter(90), 0, 90.0, "Stopped: no answer within 90 seconds"},
        {"incomplete", Reboot(), Ended(RunKind::Incomplete), 0, 1.0,
         "The session ended before the device did what was asked"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunSummaryText(c.request, c.result, c.rows, c.seconds), c.expected) << c.what;
    }
}

// Like TraceRoute, it carries a SetParameterValues body.
OperationRequest Ping() {
    OperationRequest r;
    r.pingRequest = "<cwmp:SetParameterValues>...</cwmp:SetParameterValues>";
    return r;
}

// A diagnostic the device ran and failed is a failure, never "finished".
TEST(RunSummary, DiagnosticsStateTellsAFailedPingOrTraceRoute) {
    const struct {
        const char* what;
        OperationRequest request;
        const char* state;
        const char* expected;
    } cases[] = {
        {"ping done", Ping(), "Complete", "Ping finished in 2.0 s"},
        {"no state read", Ping(), "", "Ping finished in 2.0 s"},
        {"name not resolved", Ping(), "Error_CannotResolveHostName",
         "Ping failed: the device could not resolve the host name"},
        {"internal", Ping(), "Error_Internal",
         "Ping failed: the device reported an internal error"},
        {"unknown error", Ping(), "Error_Vendor42",
         "Ping failed: the device reported Error_Vendor42"},
        {"trace route hops", TraceRoute(), "Error_MaxHopCountExceeded",
         "Trace route failed: the host was not reached within the maximum hop count"},
        {"trace route done", TraceRoute(), "Complete", "Trace route finished in 2.0 s: 3 rows"},
        {"a read keeps its own line", Read(), "Error_Other", "Read 3 parameters in 2.0 s"},
    };
    // Every case ends with Success, 3 rows and 2.0 s, so only the request and the state change the
    // line. "Complete" or an empty state gives the finished line, known codes get their own
    // wording, and an unknown code is quoted as is.
    for (const auto& c : cases) {
        EXPECT_EQ(RunSummaryText(c.request, Ended(RunKind::Success), 3, 2.0, c.state), c.expected)
            << c.what;
    }
}

// An empty table gives "". Of the two state rows, the earlier IPPing one is returned, and the Host
// row is passed over.
TEST(RunSummary, DiagnosticsStateIsReadFromTheRows) {
    ResultsTable table;
    EXPECT_EQ(DiagnosticsStateOf(table), "");
    table.appendRow("Device.IP.Diagnostics.IPPing.Host", "nowhere.example");
    table.appendRow("Device.IP.Diagnostics.IPPing.DiagnosticsState", "Error_CannotResolveHostName");
    table.appendRow("Device.IP.Diagnostics.TraceRoute.DiagnosticsState", "Complete");
    EXPECT_EQ(DiagnosticsStateOf(table), "Error_CannotResolveHostName");
}

// The root follows the usual line after a middle dot.
TEST(RunSummary, EndsWithTheDataModelTheDeviceShowed) {
    RunResult result = Ended(RunKind::Success);
    result.dataModelRoot = "Device.";
    EXPECT_EQ(RunSummaryText(Read(), result, 12, 0.2),
              "Read 12 parameters in 0.2 s \u00b7 data model Device.");
}

// A comma goes before every three digits from the right, so 999 stays as is and 1000 becomes
// "1,000".
TEST(RunSummary, CountsAreGroupedByThousands) {
    EXPECT_EQ(GroupedCount(0), "0");
    EXPECT_EQ(GroupedCount(999), "999");
    EXPECT_EQ(GroupedCount(1000), "1,000");
    EXPECT_EQ(GroupedCount(12400), "12,400");
    EXPECT_EQ(GroupedCount(1234567), "1,234,567");
}

}  // namespace
}  // namespace halyard
