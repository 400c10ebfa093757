// What a whole operation run does when the device, the connection or the log
// folder misbehaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "../support/ListenerHarness.h"
#include "../support/Loopback.h"
#include "../support/RawClient.h"
#include "../support/ScriptedDevice.h"
#include "../support/TempFolder.h"
#include "cwmp/CwmpComposer.h"
#include "cwmp/ParameterTypes.h"
#include "results/ResultsTable.h"
#include "session/OperationRun.h"
#include "session/SessionLogs.h"

namespace halyard {
namespace {

using test::CpeEnvelope;
using test::RawClient;
using test::RecordingObserver;
using test::ScriptedDevice;
using test::TempFolder;
using test::WaitFor;

constexpr const char* kPath = "InternetGatewayDevice.DeviceInfo.";

const std::string kInform = CpeEnvelope("1", "<cwmp:Inform></cwmp:Inform>");
const std::string kNames = CpeEnvelope(
    "acs:GetNames",
    "<cwmp:GetParameterNamesResponse><ParameterList><ParameterInfoStruct><Name>"
    "InternetGatewayDevice.DeviceInfo.Note</Name><Writable>1</Writable></ParameterInfoStruct>"
    "</ParameterList></cwmp:GetParameterNamesResponse>");
const std::string kValues = CpeEnvelope(
    "acs:GetValues",
    "<cwmp:GetParameterValuesResponse><ParameterList><ParameterValueStruct><Name>"
    "InternetGatewayDevice.DeviceInfo.Note</Name><Value xsi:type=\"xsd:string\">hi</Value>"
    "</ParameterValueStruct></ParameterList></cwmp:GetParameterValuesResponse>");

class SessionFaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        logFolder_ = folder_.path() / "logs";
        profile_.ACSPort = "0";
        profile_.ACSPath = "/acs";
    }

    // A listen-only run of a read, as for a device that opens its own session.
    std::unique_ptr<OperationRun> startRead() {
        logs_ = std::make_unique<SessionLogs>(logFolder_);
        OperationEnvironment env{
            *logs_, results_, types_, [this](const std::string&) { return profile_; }, {}};
        OperationRunOptions options{true, true};
        options.acceptPortZero = true;
        auto run = std::make_unique<OperationRun>(env, options);
        OperationRequest request;
        request.caption = captions::kReadParameters;
        request.parameterPath = kPath;
        run->start(request, "dev", observer_);
        acsPort_ = run->boundPort();
        return run;
    }
    std::string acsUrl() const { return "http://127.0.0.1:" + std::to_string(acsPort_) + "/acs"; }
    std::uint16_t acsPort() const { return acsPort_; }

    // The Inform, answered once the listener is up.
    void inform(ScriptedDevice& device) {
        test::WireReply reply;
        ASSERT_TRUE(WaitFor([&] {
            reply = device.post(kInform);
            return !reply.failed;
        }));
        ASSERT_EQ(reply.body, cwmp::InformResponse("1"));
    }

    // The rest of a read, and the rows it must give.
    void finishRead(ScriptedDevice& device, OperationRun& run) {
        EXPECT_EQ(device.post("").body, cwmp::GetParameterNames(kPath));
        EXPECT_EQ(device.post(kNames).body, cwmp::GetParameterValues(kPath));
        EXPECT_EQ(device.post(kValues).status, 204);
        ASSERT_TRUE(WaitFor([&] { return run.finished(); }));
        run.wait();
        EXPECT_EQ(run.outcome(), RunOutcome::Completed);
        EXPECT_EQ(run.result().message, "");
        ASSERT_EQ(results_.rowCount(), 1u);
        EXPECT_EQ(results_.row(0),
                  (ResultRow{"InternetGatewayDevice.DeviceInfo.Note", "hi", true}));
    }

    TempFolder folder_;
    std::filesystem::path logFolder_;
    std::unique_ptr<SessionLogs> logs_;
    ResultsTable results_;
    ParameterTypes types_;
    DeviceProfile profile_;
    std::uint16_t acsPort_ = 0;  // where the run started last listens
    std::shared_ptr<RecordingObserver> observer_ = std::make_shared<RecordingObserver>();
};

TEST_F(SessionFaultsTest, DeviceDropsTheConnectionInTheMiddleOfABody) {
    auto run = startRead();
    ScriptedDevice device(acsUrl());
    inform(device);
    {
        // The names reply, cut off after half its bytes.
        RawClient dropped("127.0.0.1", acsPort());
        ASSERT_TRUE(dropped.connected());
        dropped.send(
            "POST /acs HTTP/1.1\r\nHost: acs\r\nContent-Length: " + std::to_string(kNames.size()) +
            "\r\n\r\n" + kNames.substr(0, kNames.size() / 2));
    }
    // Nothing of the broken body was taken; the device's retry completes the read.
    ScriptedDevice again(acsUrl());
    finishRead(again, *run);
    const std::string log = test::ReadFileBytes(logs_->operationLogPath());
    EXPECT_EQ(log.find(kNames.substr(0, kNames.size() / 2) + "\r\n"), std::string::npos);
}

TEST_F(SessionFaultsTest, DeviceThatNeverComesBackAfterTheInformIsEndedByStop) {
    auto run = startRead();
    ScriptedDevice device(acsUrl());
    inform(device);
    // The device even leaves a body unfinished on an open connection.
    RawClient hanging("127.0.0.1", acsPort());
    hanging.send("POST /acs HTTP/1.1\r\nHost: acs\r\nContent-Length: 1000\r\n\r\n<soap:Env");
    // The caller's own deadline passes with the run still waiting ...
    EXPECT_FALSE(WaitFor([&] { return run->finished(); }, std::chrono::milliseconds(300)));
    // ... and Stop ends it at once, connection or not.
    run->stop();
    ASSERT_TRUE(WaitFor([&] { return run->finished(); }));
    run->wait();
    EXPECT_EQ(run->outcome(), RunOutcome::Stopped);
    EXPECT_EQ(observer_->calls(), std::vector<std::string>{"runFinished"});
    const std::string log = test::ReadFileBytes(logs_->operationLogPath());
    EXPECT_NE(log.find("Session stopped by user!"), std::string::npos);
    EXPECT_NE(log.find("Session finished"), std::string::npos);
    EXPECT_EQ(hanging.readStatus(), 0) << "the unfinished request is closed, not answered";
}

// Log folders that cannot be written, even by root: a file where the folder
// should be, and folders where the log files should be.
TEST_F(SessionFaultsTest, UnwritableLogFolderDoesNotStopTheSession) {
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> spoil;
    } cases[] = {
        {"a file where the folder should be",
         [](const std::filesystem::path& folder) { test::WriteFileBytes(folder, "not a folder"); }},
        {"folders where the log files should be",
         [](const std::filesystem::path& folder) {
             // Not empty, so that emptying the logs cannot remove them.
             for (const char* name : {"TR-069Status.log", "TR-069Operation.log"}) {
                 std::filesystem::create_directories(folder / name);
                 test::WriteFileBytes(folder / name / "keep", "x");
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case's old logs may still be being deleted meanwhile.
        std::error_code ignored;
        std::filesystem::remove_all(logFolder_, ignored);
        results_.clear();
        observer_ = std::make_shared<RecordingObserver>();
        c.spoil(logFolder_);
        auto run = startRead();
        EXPECT_FALSE(logs_->writeOperationLog("probe")) << "a lost line is reported as lost";
        ScriptedDevice device(acsUrl());
        inform(device);
        finishRead(device, *run);
        EXPECT_FALSE(std::filesystem::is_regular_file(logs_->operationLogPath()));
        EXPECT_FALSE(std::filesystem::is_regular_file(logs_->connectionLogPath()));
        // Said once, first; the session itself goes on as ever.
        auto calls = observer_->calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(
            calls.front().rfind("showMessage:Warning: The session logs cannot be written in " +
                                    logFolder_.string() + " (",
                                0),
            0u)
            << calls.front();
        calls.erase(calls.begin());
        EXPECT_EQ(calls,
                  (std::vector<std::string>{"closeWaitDialog", "fitResultColumns", "runFinished"}));
    }
}

}  // namespace
}  // namespace halyard
