// Operations that make the simulated gateway act: ping, download, upload,
// reboot, factory reset, and a fault in place of a reply.
#include "OperationFixture.h"
#include "ScriptedAcs.h"
#include "session/OperationRequests.h"

namespace halyard::test {
namespace {

// Matches a piece anywhere inside a line, for log lines that carry more than the fixed text, such
// as XML or event codes.
bool AnyLineHolds(const std::vector<std::string>& lines, const std::string& piece) {
    for (const auto& line : lines)
        if (line.find(piece) != std::string::npos) return true;
    return false;
}

// Counts lines exactly equal to the given one; each comparison adds 1 or 0, so two sessions each
// logging one Inform give 2.
std::size_t CountOf(const std::vector<std::string>& lines, const std::string& line) {
    std::size_t n = 0;
    for (const auto& seen : lines) n += seen == line;
    return n;
}

std::vector<std::string> Names(const std::vector<ResultRow>& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.name);
    return names;
}

// A file server for the transfers, on loopback like everything else.
class TransferE2E : public OperationE2E {
  protected:
    // The base fixture is set up first; the file server must be running before a test hands its
    // URLs to the device, and the ASSERT stops the test if it cannot start.
    void SetUp() override {
        OperationE2E::SetUp();
        ASSERT_TRUE(files_.start());
    }
    // What a completed transfer shows: the fault rows of TransferComplete,
    // then its two times.
    void expectTransferCompleteRows() {
        // Expects exactly these four rows in this order; a FaultCode of 0 with an empty
        // FaultString reports a transfer without a fault, and both times must be 20 characters
        // long.
        const auto rows = results_.rows();
        ASSERT_EQ(Names(rows), (std::vector<std::string>{
                                   "InternetGatewayDevice.FaultStruct.FaultCode",
                                   "InternetGatewayDevice.FaultStruct.FaultString",
                                   "InternetGatewayDevice.TransferComplete.StartTime",
                                   "InternetGatewayDevice.TransferComplete.CompleteTime"}));
        EXPECT_EQ(rows[0].value, "0");
        EXPECT_EQ(rows[1].value, "");
        EXPECT_EQ(rows[2].value.size(), 20u) << rows[2].value;
        EXPECT_EQ(rows[3].value.size(), 20u) << rows[3].value;
        const auto operation = operationLog();
        // Two Informs mean two sessions: one in which the transfer request was answered, and one
        // in which the device reported TransferComplete.
        EXPECT_EQ(CountOf(operation, "Receiving CPE Inform message"), 2u);
        EXPECT_TRUE(Contains(operation, "Receiving CPE Transfer Complete message"));
        // A Status of 1 in the response means the transfer was not yet done when the device
        // replied, which is why the result arrives in the second session.
        EXPECT_TRUE(AnyLineHolds(operation, "<Status>1</Status>"));
    }

    // Serves the download files and receives the upload, on its own loopback port.
    ScriptedAcs files_;
};

TEST_F(OperationE2E, PingRunsTwoSessionsAndShowsTheFiveResults) {
    startSim();
    PingSettings ping;
    ping.host = "127.0.0.1";
    EXPECT_EQ(runOperation(MakePingRequest(ping)), RunOutcome::Completed);

    const std::string base = "InternetGatewayDevice.IPPingDiagnostics.";
    const std::vector<std::string> names{base + "SuccessCount", base + "FailureCount",
                                         base + "AverageResponseTime", base + "MinimumResponseTime",
                                         base + "MaximumResponseTime"};
    ASSERT_EQ(Names(results_.rows()), names);
    // Waits until the simulator is idle before its parameter values are read, so they are the ones
    // the second session reported.
    ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(5)));
    for (std::size_t i = 0; i < names.size(); ++i) {
        // value_or turns a missing parameter into "?", which makes the comparison fail and name
        // the row instead of dereferencing an empty optional.
        EXPECT_EQ(results_.row(i).value, sim_->parameterValue(names[i]).value_or("?")) << names[i];
    }
    EXPECT_EQ(sim_->parameterValue(base + "SuccessCount"), "4");
    // The ping takes two sessions: one that starts the diagnostics and one opened by the device
    // when they complete.
    EXPECT_EQ(sim_->sessionsFinished(), 2u);
    EXPECT_EQ(observer_->calls(), completedCalls(captions::kPing));
    const auto operation = operationLog();
    EXPECT_EQ(CountOf(operation, "Receiving CPE Inform message"), 2u);
    EXPECT_TRUE(Contains(operation, "Receiving CPE Ping Response message"));
    EXPECT_TRUE(AnyLineHolds(operation, "8 DIAGNOSTICS COMPLETE"));
}

TEST_F(TransferE2E, DownloadAnswersStatus1ThenShowsTransferComplete) {
    // A 100000-byte body, compared byte for byte with what the simulator downloaded.
    const std::string firmware(100000, 'f');
    files_.serveFile("/files/fw.bin", firmware);
    startSim();
    DownloadSettings download;
    download.commandKey = "4711";
    download.url = files_.url("/files/fw.bin");
    EXPECT_EQ(runOperation(MakeDownloadRequest(download)), RunOutcome::Completed);

    expectTransferCompleteRows();
    EXPECT_TRUE(Contains(operationLog(), "Receiving CPE Download Response message"));
    EXPECT_EQ(sim_->lastDownload(), firmware);
    EXPECT_EQ(observer_->calls(), completedCalls(captions::kDownload));
}

TEST_F(TransferE2E, UploadAnswersStatus1ThenShowsTransferComplete) {
    startSim();
    UploadSettings upload;
    upload.commandKey = "815";
    upload.url = files_.url("/up/config.xml");
    EXPECT_EQ(runOperation(MakeUploadRequest(upload, false)), RunOutcome::Completed);

    expectTransferCompleteRows();
    EXPECT_TRUE(Contains(operationLog(), "Receiving CPE Upload Response message"));
    // The file server must have received a non-empty body at the URL given in the upload request.
    EXPECT_FALSE(files_.uploaded("/up/config.xml").empty());
    EXPECT_EQ(observer_->calls(), completedCalls(captions::kUpload));
}

struct ActionCase {
    const char* name;
    // A factory function rather than a request, so each case builds its request inside the test.
    OperationRequest (*make)();
    const char* caption;
    const char* message;
    const char* logLine;
};

void PrintTo(const ActionCase& c, std::ostream* out) { *out << c.name; }

class DeviceActionE2E : public OperationE2E, public ::testing::WithParamInterface<ActionCase> {};

// The reboot and the factory reset each complete with a success message, and neither leaves any
// rows.
TEST_P(DeviceActionE2E, ShowsTheSuccessMessageAndNoRows) {
    const ActionCase& action = GetParam();
    startSim();
    EXPECT_EQ(runOperation(action.make()), RunOutcome::Completed);
    EXPECT_EQ(results_.rowCount(), 0u);
    EXPECT_EQ(run_->result().message, action.message);
    EXPECT_EQ(run_->result().kind, RunKind::Success);
    EXPECT_EQ(observer_->calls(), completedCalls(action.caption, action.message));
    EXPECT_TRUE(Contains(operationLog(), action.logLine));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, DeviceActionE2E,
    ::testing::Values(ActionCase{"Reboot", &MakeRebootRequest, captions::kReboot,
                                 "Success: Reboot performed.",
                                 "Receiving CPE Reboot Response message"},
                      ActionCase{"FactoryReset", &MakeFactoryResetRequest, captions::kFactoryReset,
                                 "Success: Factory Reset performed.",
                                 "Receiving CPE Factory Reset Response message"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The simulator answers a read under this path with a fault; the run still counts as Completed,
// but its kind is Fault and the fault string with code 9005 becomes the message.
TEST_F(OperationE2E, FaultIsShownAsTheResultMessage) {
    auto options = simOptions();
    options.faultPaths = {"InternetGatewayDevice.DeviceInfo."};
    startSim(options);
    EXPECT_EQ(runOperation(MakeCategoryRequest("InternetGatewayDevice.DeviceInfo")),
              RunOutcome::Completed);
    EXPECT_EQ(results_.rowCount(), 0u);
    const std::string message = "Fault: Invalid parameter name (9005)";
    EXPECT_EQ(run_->result().message, message);
    EXPECT_EQ(run_->result().kind, RunKind::Fault);
    EXPECT_EQ(observer_->calls(), completedCalls(captions::kReadParameters, message));
    const auto operation = operationLog();
    EXPECT_TRUE(Contains(operation, "Receiving CPE Fault message"));
    // The session is still closed normally after the fault.
    EXPECT_TRUE(Contains(operation, "Session finished"));
}

}  // namespace
}  // namespace halyard::test
