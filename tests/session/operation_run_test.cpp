#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "../support/ListenerHarness.h"
#include "../support/Loopback.h"
#include "../support/OperationRunFixture.h"
#include "../support/RawClient.h"
#include "../support/ScriptedDevice.h"
#include "../support/TempFolder.h"
#include "cwmp/ParameterTypes.h"
#include "results/ResultsTable.h"
#include "session/OperationRequests.h"
#include "session/OperationRun.h"
#include "session/SessionLogs.h"

namespace halyard {
namespace {

using test::CpeEnvelope;
using test::RecordingObserver;
using test::ScriptedDevice;
using test::WaitFor;

class OperationRunTest : public test::OperationRunFixture {
  protected:
    bool listeningLogged() const {
        return WaitFor([&] {
            return test::ReadFileBytes(logs_->operationLogPath()).find("Listening to requests") !=
                   std::string::npos;
        });
    }

    static void startRead(OperationRun& run, std::shared_ptr<RecordingObserver> observer,
                          const std::string& branch) {
        OperationRequest request;
        request.caption = captions::kReadParameters;
        request.parameterPath = branch;
        run.start(request, "dev", std::move(observer));
    }

    // Starts a listen-only read of a branch the device does not have: its
    // Inform, the empty POST, then a fault for the GetParameterNames. Returns
    // the reply to the fault.
    test::WireReply readAnsweredWithFault(OperationRun& run,
                                          std::shared_ptr<RecordingObserver> observer) {
        startRead(run, std::move(observer), "InternetGatewayDevice.Nothing.");
        ScriptedDevice device(acsUrl());
        test::WireReply reply;
        if (!informOnceListening(device, reply)) return reply;
        EXPECT_NE(device.post("").body.find("acs:GetNames"), std::string::npos);
        reply =
            device.post(CpeEnvelope("acs:GetNames",
                                    "<soap:Fault><faultcode>Client</faultcode><detail><cwmp:Fault>"
                                    "<FaultCode>9005</FaultCode><FaultString>Invalid parameter name"
                                    "</FaultString></cwmp:Fault></detail></soap:Fault>"));
        // A Stop shuts the port as the 204 leaves, so the device may not see it.
        for (int i = 0; i < 5 && reply.status == 200; ++i) reply = device.post("");
        return reply;
    }
};

TEST_F(OperationRunTest, ListenOnlyReadFillsRowsAndEnds) {
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun(true);
    startRead(*run, observer, "InternetGatewayDevice.DeviceInfo.");

    ScriptedDevice device(acsUrl());
    test::WireReply reply;
    ASSERT_TRUE(informOnceListening(device, reply));
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(device.post("").body.find("acs:GetNames"), std::string::npos);
    device.post(
        CpeEnvelope("acs:GetNames",
                    "<cwmp:GetParameterNamesResponse><ParameterList>"
                    "<ParameterInfoStruct><Name>InternetGatewayDevice.DeviceInfo.</Name>"
                    "<Writable>0</Writable></ParameterInfoStruct>"
                    "<ParameterInfoStruct><Name>InternetGatewayDevice.DeviceInfo.Note</Name>"
                    "<Writable>1</Writable></ParameterInfoStruct>"
                    "</ParameterList></cwmp:GetParameterNamesResponse>"));
    const auto last = device.post(CpeEnvelope(
        "acs:GetValues",
        "<cwmp:GetParameterValuesResponse><ParameterList><ParameterValueStruct>"
        "<Name>InternetGatewayDevice.DeviceInfo.Note</Name><Value xsi:type=\"xsd:string\">hi"
        "</Value></ParameterValueStruct></ParameterList></cwmp:GetParameterValuesResponse>"));
    EXPECT_EQ(last.status, 204);
    ASSERT_TRUE(WaitFor([&] { return run->finished(); }));
    run->wait();

    EXPECT_EQ(run->outcome(), RunOutcome::Completed);
    EXPECT_EQ(run->result().kind, RunKind::Success);
    ASSERT_EQ(results_.rowCount(), 1u);
    EXPECT_EQ(results_.row(0), (ResultRow{"InternetGatewayDevice.DeviceInfo.Note", "hi", true}));
    EXPECT_EQ(types_.find("InternetGatewayDevice.DeviceInfo.Note"), "xsd:string");
    const auto calls = observer->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "closeWaitDialog");
    EXPECT_EQ(calls.back(), "runFinished");
}

// Another host's GET ends the session as the rules say, before the device
// came: the run completes, with the read still undone.
// A stranger's GET (a browser checking the port) is answered and the run
// goes on waiting: it ends only by Stop, its limits or its own end.
TEST_F(OperationRunTest, StrayGetLeavesTheRunWaiting) {
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun(true);
    startRead(*run, observer, "InternetGatewayDevice.DeviceInfo.");
    ASSERT_TRUE(listeningLogged());
    test::RawClient stranger("127.0.0.1", run->boundPort());
    ASSERT_TRUE(stranger.send("GET /acs HTTP/1.1\r\nHost: acs\r\n\r\n"));
    EXPECT_EQ(stranger.readStatus(), 200);
    ASSERT_TRUE(WaitFor([&] {
        return test::ReadFileBytes(logs_->operationLogPath())
                   .find("Answered a GET from 127.0.0.1") != std::string::npos;
    })) << test::ReadFileBytes(logs_->operationLogPath());
    EXPECT_FALSE(run->finished());
    run->stop();
    run->wait();
    EXPECT_EQ(run->outcome(), RunOutcome::Stopped);
}

TEST_F(OperationRunTest, StopWhileWaitingForTheDevice) {
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun(true);
    run->start(OperationRequest{}, "dev", observer);
    ASSERT_TRUE(listeningLogged());
    run->stop();
    run->wait();
    EXPECT_EQ(run->outcome(), RunOutcome::Stopped);
    EXPECT_EQ(observer->calls(), std::vector<std::string>{"runFinished"});
    const auto log = test::ReadFileBytes(logs_->operationLogPath());
    EXPECT_NE(log.find("Session stopped by user!"), std::string::npos);
    EXPECT_NE(log.find("Session finished"), std::string::npos);
}

// The window empties the list for the next operation right after Stop; a
// large reply the stopped run is still reading must not fill it again.
TEST_F(OperationRunTest, ListEmptiedAfterStopStaysEmpty) {
    auto run = makeRun(true);
    startRead(*run, std::make_shared<RecordingObserver>(), "InternetGatewayDevice.");
    std::string structs;
    for (int i = 0; i < 100000; ++i) {
        structs += "<ParameterInfoStruct><Name>InternetGatewayDevice.X.A" + std::to_string(i) +
                   "</Name><Writable>0</Writable></ParameterInfoStruct>";
    }
    std::thread device([&] {
        ScriptedDevice cpe(acsUrl());
        test::WireReply reply;
        if (!informOnceListening(cpe, reply)) return;
        cpe.post("");
        cpe.post(CpeEnvelope("acs:GetNames",
                             "<cwmp:GetParameterNamesResponse><ParameterList>" + structs +
                                 "</ParameterList></cwmp:GetParameterNamesResponse>"));
    });
    const bool replyArrived = WaitFor([&] {
        return test::ReadFileBytes(logs_->operationLogPath()).find("Names Response") !=
               std::string::npos;
    });
    run->stop();
    results_.clear();
    run->wait();
    device.join();
    ASSERT_TRUE(replyArrived);
    EXPECT_EQ(results_.rowCount(), 0u);
}

// Port 0 lets the system choose: the caller hears of the port before
// anything is sent, and the log names the address actually listened on.
TEST_F(OperationRunTest, PortZeroListensWhereTheSystemChose) {
    auto run = makeRun(true);
    run->start(OperationRequest{}, "dev", std::make_shared<RecordingObserver>());
    ASSERT_NE(run->boundPort(), 0);
    EXPECT_EQ(acsPort_, run->boundPort());
    EXPECT_TRUE(test::AcceptsOnLoopback(run->boundPort()));
    ASSERT_TRUE(listeningLogged());
    EXPECT_NE(operationLog().find("Adding URL http://*:" + std::to_string(run->boundPort()) +
                                  "/acs/\r\n"),
              std::string::npos)
        << operationLog();
    run->stop();
    run->wait();
}

// An operator never means port 0: unless the run is told to take it as any
// free port, it is refused as any other invalid port is, and nothing listens.
TEST_F(OperationRunTest, StoredPortZeroIsRefusedUnlessAccepted) {
    acceptPortZero_ = false;
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun(true);
    run->start(OperationRequest{}, "dev", observer);
    run->wait();
    EXPECT_EQ(run->result().kind, RunKind::Error);
    EXPECT_EQ(run->result().message, "Error: Invalid ACS port number.");
    EXPECT_EQ(run->boundPort(), 0);
    EXPECT_EQ(acsPort_, 0) << "no port to tell of";
    EXPECT_EQ(
        observer->calls(),
        (std::vector<std::string>{"closeWaitDialog", "showMessage:Error: Invalid ACS port number.",
                                  "runFinished"}));
}

TEST_F(OperationRunTest, BusyPortIsShownAsError) {
    auto observer = std::make_shared<RecordingObserver>();
    auto first = makeRun(true);
    first->start(OperationRequest{}, "dev", std::make_shared<RecordingObserver>());
    ASSERT_TRUE(listeningLogged());
    profile_.ACSPort = std::to_string(first->boundPort());
    auto second = makeRun(true);
    second->start(OperationRequest{}, "dev", observer);
    second->wait();
    EXPECT_EQ(second->outcome(), RunOutcome::ListenFailed);
    const auto calls = observer->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "closeWaitDialog");
    EXPECT_EQ(calls[1].rfind("showMessage:Error: ", 0), 0u) << calls[1];
    EXPECT_EQ(second->result().kind, RunKind::Error);
    EXPECT_EQ(second->result().message, calls[1].substr(std::string("showMessage:").size()));
    EXPECT_EQ(second->boundPort(), 0);
    first->stop();
}

// Settings the listener cannot use end the run at once with a message,
// rather than leaving it waiting for requests that can never match. A store
// that cannot be read counts as a device with no settings.
TEST_F(OperationRunTest, UnusableAcsSettingsAreShownAsErrors) {
    const struct {
        const char* why;
        std::string port, path;
        bool unreadable;
        const char* message;
    } cases[] = {
        {"no port", "", "/acs", false, "Error: Invalid ACS port number."},
        {"path without its slash", profile_.ACSPort, "acs", false,
         "Error: Invalid ACS path (it must start with /)."},
        {"settings store unreadable", profile_.ACSPort, "/acs", true,
         "Error: Invalid ACS port number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        profile_.ACSPort = c.port;
        profile_.ACSPath = c.path;
        profileUnreadable_ = c.unreadable;
        auto observer = std::make_shared<RecordingObserver>();
        auto run = makeRun(false);
        run->start(OperationRequest{}, "dev", observer);
        run->wait();
        EXPECT_EQ(run->outcome(), RunOutcome::ListenFailed);
        EXPECT_EQ(run->result().message, c.message);
        EXPECT_EQ(observer->calls(),
                  (std::vector<std::string>{
                      "closeWaitDialog", std::string("showMessage:") + c.message, "runFinished"}));
    }
}

// Stored CPE settings that cannot work (written by hand or by an older
// version) end the run with what is wrong with them before any connection
// request is tried, rather than as "No Reply From CPE".
TEST_F(OperationRunTest, MalformedStoredCpeSettingsAreNamedBeforeAnythingIsSent) {
    const struct {
        std::string address, proxy, path;
        const char* message;
    } cases[] = {
        {"127.0.0.1:80", "", "",
         "Error: Invalid CPE address \"127.0.0.1:80\" (a host name or IP address; the port goes "
         "in the CPE port)."},
        {"a b", "", "",
         "Error: Invalid CPE address \"a b\" (a host name or IP address, optionally followed by "
         "/PATH)."},
        {"admin:pw@127.0.0.1", "", "",
         "Error: Invalid CPE address (the user name and password go in the CPE settings, not in "
         "the address)."},
        {"127.0.0.1", ":80", "", "Error: Invalid CPE proxy (HOST:PORT, the port 1 to 65535)."},
        {"127.0.0.1", "", "/cr\r\nX: 1",
         "Error: Invalid CPE path (it contains control characters)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        profile_.CPEAddress = c.address;
        profile_.CPEProxy = c.proxy;
        profile_.CPEPath = c.path;
        profile_.CPEPort = std::to_string(test::FreeLoopbackPort());
        auto observer = std::make_shared<RecordingObserver>();
        auto run = makeRun(false);
        run->start(OperationRequest{}, "dev", observer);
        run->wait();
        EXPECT_EQ(run->result().kind, RunKind::Error);
        EXPECT_EQ(run->result().message, c.message);
        EXPECT_EQ(observer->calls(),
                  (std::vector<std::string>{
                      "closeWaitDialog", std::string("showMessage:") + c.message, "runFinished"}));
        const std::string connectionLog = test::ReadFileBytes(logs_->connectionLogPath());
        EXPECT_EQ(connectionLog.find("Connecting to"), std::string::npos) << connectionLog;
        EXPECT_EQ(connectionLog.find("pw@"), std::string::npos) << connectionLog;
    }
}

// An empty CPE address would ask an outside service for this computer's
// public address: a loopback-only run never does, and says why; a run that
// only listens needs no address at all.
TEST_F(OperationRunTest, LoopbackOnlyRunsNeverAskForThePublicAddress) {
    const std::string refusal =
        "Error: The CPE address is empty, and this run is loopback-only: this computer's public "
        "address is not looked up. Set the CPE address.";
    const struct {
        const char* what;
        bool listenOnly;
        const char* message;  // nullptr: the run waits for the device
    } cases[] = {
        {"connection request", false, refusal.c_str()},
        {"listening only", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        profile_.CPEAddress.clear();
        profile_.CPEPort = "7547";
        auto observer = std::make_shared<RecordingObserver>();
        auto run = makeRun(OperationRunOptions{c.listenOnly, true});
        run->start(OperationRequest{}, "dev", observer);
        if (c.message) {
            run->wait();
            EXPECT_EQ(run->result().kind, RunKind::Error);
            EXPECT_EQ(run->result().message, c.message);
        } else {
            ASSERT_TRUE(listeningLogged());
            run->stop();
            run->wait();
        }
        const std::string connectionLog = test::ReadFileBytes(logs_->connectionLogPath());
        EXPECT_EQ(connectionLog.find("Asking"), std::string::npos) << connectionLog;
        EXPECT_EQ(connectionLog.find("Connecting to"), std::string::npos) << connectionLog;
    }
}

// A control byte in the operator's text cannot be carried by the envelope:
// the run ends before the device is asked for a session, naming the field.
TEST_F(OperationRunTest, ControlCharactersAreRefusedBeforeAnythingIsSent) {
    profile_.CPEAddress = "127.0.0.1";
    profile_.CPEPort = std::to_string(test::FreeLoopbackPort());
    DownloadSettings badUrl;
    badUrl.url = "http://host/fw\x01.bin";
    DownloadSettings badPassword;
    badPassword.password = "pw\x1b";
    UploadSettings badUser;
    badUser.username = "\x7f\x08";
    OperationRequest badPath = MakeCategoryRequest("InternetGatewayDevice.\x02");
    const struct {
        OperationRequest request;
        const char* field;
    } cases[] = {
        {badPath, "parameter path"},
        {MakeSetRequest("A.\x0b"
                        "B",
                        "xsd:string", "v"),
         "parameter name"},
        {MakeSetRequest("A.B", "xsd:\x0c", "v"), "parameter type"},
        {MakeSetRequest("A.B", "xsd:string", "tab\tcr\rbell\x07"), "parameter value"},
        {MakePingRequest({"host\x1f", "4", "4000", "32"}), "ping Host"},
        {MakePingRequest({"host", "4", "4000\x03", "32"}), "ping Timeout"},
        {MakeDownloadRequest(badUrl), "download URL"},
        {MakeDownloadRequest(badPassword), "download Password"},
        {MakeUploadRequest(badUser, false), "upload Username"},
        {MakeSetValuesRequest({{"A.B", "xsd:string", "ok"}, {"A.C", "xsd:string", "v\x01"}}),
         "parameter value"},
        {MakeAddObjectRequest("A.\x05."), "object path"},
        {MakeDeleteObjectRequest("A.\x05.1."), "object path"},
        {MakeGetAttributesRequest("A.\x06"), "parameter path"},
        {MakeSetAttributesRequest({AttributeChange{"A.\x0e", 2}}), "parameter name"},
        {MakeTraceRouteRequest({"host\x1f"}), "traceroute Host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto observer = std::make_shared<RecordingObserver>();
        auto run = makeRun(false);
        run->start(c.request, "dev", observer);
        run->wait();
        const std::string message = std::string("Error: The ") + c.field +
                                    " cannot be sent: it contains control characters.";
        EXPECT_EQ(run->outcome(), RunOutcome::ListenFailed);
        EXPECT_EQ(run->result().message, message);
        EXPECT_EQ(
            observer->calls(),
            (std::vector<std::string>{"closeWaitDialog", "showMessage:" + message, "runFinished"}));
        const auto log = test::ReadFileBytes(logs_->connectionLogPath());
        EXPECT_NE(log.find(message), std::string::npos);
        EXPECT_EQ(log.find("Connecting"), std::string::npos) << log;
    }
}

// Line ends and tabs are text XML carries: such a value is not refused.
TEST_F(OperationRunTest, LineEndsAndTabsAreNotRefused) {
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun(true);
    run->start(MakeSetRequest("A.B", "xsd:string", "a\tb\r\nc"), "dev", observer);
    EXPECT_TRUE(listeningLogged());
    run->stop();
    run->wait();
    EXPECT_EQ(run->outcome(), RunOutcome::Stopped);
}

// While the operator reads the result, a device that comes back is turned
// away at once (its port is closed), not left waiting on an open one.
TEST_F(OperationRunTest, PortIsClosedBeforeTheResultIsShown) {
    struct PortCheckingObserver : RecordingObserver {
        const OperationRun* run = nullptr;
        std::atomic<int> acceptedWhileShown{-1};
        void showMessage(const std::string& text) override {
            acceptedWhileShown = test::AcceptsOnLoopback(run->boundPort()) ? 1 : 0;
            RecordingObserver::showMessage(text);
        }
    };
    auto observer = std::make_shared<PortCheckingObserver>();
    auto run = makeRun(true);
    observer->run = run.get();
    EXPECT_EQ(readAnsweredWithFault(*run, observer).status, 204);
    ASSERT_TRUE(WaitFor([&] { return run->finished(); }));
    run->wait();

    EXPECT_EQ(run->result().message, "Fault: Invalid parameter name (9005)");
    EXPECT_EQ(run->result().kind, RunKind::Fault);
    EXPECT_EQ(observer->acceptedWhileShown.load(), 0);
}

TEST_F(OperationRunTest, RefusedConnectionRequestEndsWithNoReply) {
    profile_.CPEAddress = "127.0.0.1";
    profile_.CPEPort = std::to_string(test::FreeLoopbackPort());
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun(false);
    run->start(OperationRequest{}, "dev", observer);
    run->wait();
    EXPECT_EQ(run->outcome(), RunOutcome::ConnectionFailed);
    EXPECT_EQ(run->result().kind, RunKind::Error);
    EXPECT_EQ(run->result().message, "Error: No Reply From CPE");
    EXPECT_EQ(run->result().connectionProblem, ConnectionProblem::Refused);
    EXPECT_EQ(run->result().connectionAddress, "127.0.0.1:" + profile_.CPEPort);
    const auto log = test::ReadFileBytes(logs_->connectionLogPath());
    EXPECT_NE(log.find("Connection failed, No Reply From CPE."), std::string::npos);
    EXPECT_EQ(test::ReadFileBytes(logs_->operationLogPath()), "");
}

// The operator's Stop while the listener closes the wait dialog: the result
// message is neither shown nor kept for a later caller, and the run counts
// as stopped. A Stop once the run is over changes nothing.
TEST_F(OperationRunTest, StopAsTheSessionEndsKeepsNoMessage) {
    struct StoppingObserver : RecordingObserver {
        OperationRun* run = nullptr;
        void closeWaitDialog() override {
            RecordingObserver::closeWaitDialog();
            run->stop();
        }
    };
    auto observer = std::make_shared<StoppingObserver>();
    auto run = makeRun(true);
    observer->run = run.get();
    readAnsweredWithFault(*run, observer);
    ASSERT_TRUE(WaitFor([&] { return run->finished(); }));
    run->wait();

    EXPECT_EQ(run->outcome(), RunOutcome::Stopped);
    EXPECT_EQ(run->result().kind, RunKind::Stopped);
    EXPECT_EQ(run->result().message, "");
    EXPECT_EQ(observer->calls(), (std::vector<std::string>{"closeWaitDialog", "runFinished"}));
    run->stop();
    EXPECT_EQ(run->outcome(), RunOutcome::Stopped);
    const auto log = test::ReadFileBytes(logs_->operationLogPath());
    const auto first = log.find("Session stopped by user!");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("Session stopped by user!", first + 1), std::string::npos);
}

TEST_F(OperationRunTest, StopAfterTheRunEndedChangesNothing) {
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun(true);
    run->start(OperationRequest{}, "dev", observer);
    ScriptedDevice device(acsUrl());
    test::WireReply reply;
    ASSERT_TRUE(informOnceListening(device, reply));
    EXPECT_EQ(device.post("").status, 204);
    ASSERT_TRUE(WaitFor([&] { return run->finished(); }));
    run->stop();
    run->wait();
    EXPECT_EQ(run->outcome(), RunOutcome::Completed);
    EXPECT_EQ(test::ReadFileBytes(logs_->operationLogPath()).find("stopped by user"),
              std::string::npos);
    EXPECT_EQ(test::ReadFileBytes(logs_->connectionLogPath()), "");
}

}  // namespace
}  // namespace halyard
