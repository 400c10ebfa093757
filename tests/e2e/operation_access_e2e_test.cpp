// Credentials on both sides, Stop, and sessions the device opens by itself.
#include "OperationFixture.h"
#include "session/OperationRequests.h"

namespace halyard::test {
namespace {

// Built once and used as the request of every run in this file, so each test differs only in the
// credentials, the simulator options or how the run is stopped.
const OperationRequest kRead = MakeCategoryRequest("InternetGatewayDevice.DeviceInfo");

// Polls every 10 ms and re-reads the whole file through LogMessages on each try, so it can wait on
// a run started with startRun that is still going; returns false once the limit (10 s unless
// given) passes without Contains finding the line.
bool WaitForLogLine(const std::filesystem::path& file, const std::string& line,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return WaitFor([&] { return Contains(LogMessages(file), line); }, limit,
                   std::chrono::milliseconds(10));
}

// The simulator demands credentials from the engine, and the profile's user name differs from the
// simulator's only in letter case, yet the run still completes.
TEST_F(OperationE2E, AcsBasicCredentialsAreRequiredAndAccepted) {
    auto options = simOptions();
    options.acsUsername = "acs-user";
    options.acsPassword = "acs-pass";
    startSim(options);
    profile_.ACSUsername = "ACS-User";  // the user name ignores letter case
    profile_.ACSPassword = "acs-pass";
    EXPECT_EQ(runOperation(kRead), RunOutcome::Completed);
    // More than five rows shows a real read took place after the login, not just a successful
    // authentication.
    EXPECT_GT(results_.rowCount(), 5u);
    EXPECT_TRUE(Contains(operationLog(), "\tAuthentication completed successfully"));
    // Exact equality with the plain completed sequence means no credential prompt or extra message
    // was shown to the operator.
    EXPECT_EQ(observer_->calls(), completedCalls(captions::kReadParameters));
}

// The simulated gateway answers only the scheme it is told to, as many devices do.
struct AcsAuthCase {
    // Returned as the test name suffix by the generator at the instantiation below, so each must
    // be unique and usable in a test name.
    const char* name;
    // The only scheme the simulator challenges with in this case.
    AcsAuth simAnswers;
    const char* stored;  // the device's ACSAuthentication setting
};

class AcsAuthE2E : public OperationE2E, public ::testing::WithParamInterface<AcsAuthCase> {};

// Each case pairs the simulator's challenge scheme with the profile's stored setting; in the third
// case the setting is left empty while the simulator asks for Basic, and the login must still
// succeed.
TEST_P(AcsAuthE2E, TheDeviceAnswersTheChallengeItGets) {
    auto options = simOptions();
    options.acsUsername = "acs-user";
    options.acsPassword = "acs-pass";
    options.acsAuth = GetParam().simAnswers;
    startSim(options);
    profile_.ACSUsername = "acs-user";
    profile_.ACSPassword = "acs-pass";
    profile_.ACSAuthentication = GetParam().stored;
    EXPECT_EQ(runOperation(kRead), RunOutcome::Completed);
    EXPECT_GT(results_.rowCount(), 5u);
    EXPECT_TRUE(Contains(operationLog(), "\tAuthentication completed successfully"));
}

// The generator reuses each case's name; gtest requires these names to be distinct and made only
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Schemes, AcsAuthE2E,
                         ::testing::Values(AcsAuthCase{"Digest", AcsAuth::Digest, "digest"},
                                           AcsAuthCase{"Basic", AcsAuth::Basic, "basic"},
                                           AcsAuthCase{"StoredBeforeTheSetting", AcsAuth::Basic,
                                                       ""}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The device gives up after its refused logins: the run ends with the fault instead of
// waiting until it is stopped.
TEST_F(OperationE2E, WrongAcsPasswordEndsTheRunOnceTheDeviceGivesUp) {
    // The simulator's password differs from the profile's only in letter case, so this test shows
    // the password is not matched case-insensitively the way the user name is.
    auto options = simOptions();
    options.acsUsername = "acs-user";
    options.acsPassword = "Acs-Pass";
    options.acsAuth = AcsAuth::Digest;
    startSim(options);
    profile_.ACSUsername = "acs-user";
    profile_.ACSPassword = "acs-pass";  // compared exactly
    profile_.ACSAuthentication = "digest";
    // Started without waiting, so the test can watch the log while the device repeats its refused
    // logins.
    startRun(kRead);
    // This is asserted first so that the later wait for runFinished is only reached once the
    // refusal has been logged.
    ASSERT_TRUE(WaitForLogLine(logs_->operationLogPath(),
                               "\tAuthentication failed, wrong username or password"));
    // The 15 s gives the device time to make its repeated attempts and give up; if it never gave
    // up, this wait would fail.
    ASSERT_TRUE(observer_->waitFor("runFinished", std::chrono::seconds(15)));
    // Waits for the run itself after the observer's signal, so the rows, messages and logs checked
    // below are final.
    run_->wait();
    EXPECT_EQ(results_.rowCount(), 0u);
    EXPECT_TRUE(Contains(observer_->messages(), "Fault: Authorization failed."));
    // No Inform was ever read, so the session was refused before it got past authentication.
    EXPECT_FALSE(Contains(operationLog(), "Receiving CPE Inform message"));
}

class ConnectionRequestAuthE2E : public OperationE2E,
                                 public ::testing::WithParamInterface<CrAuth> {};

// Only the connection-request scheme changes; the profile keeps the fixture's stored CPE
// credentials, which must satisfy Digest, Basic and no challenge alike.
TEST_P(ConnectionRequestAuthE2E, StoredCredentialsAnswerTheChallenge) {
    auto options = simOptions();
    options.crAuth = GetParam();
    startSim(options);
    EXPECT_EQ(runOperation(kRead), RunOutcome::Completed);
    // The stored credentials did it: the operator was never asked.
    EXPECT_EQ(observer_->calls(), completedCalls(captions::kReadParameters));
    EXPECT_TRUE(Contains(connectionLog(), "Successful response (200)"));
    // The 401 line appears only in the failing cases below, so its absence shows the stored
    // credentials were accepted without going through the prompt path.
    EXPECT_FALSE(Contains(connectionLog(), "Unauthorized server response (401)"));
}

INSTANTIATE_TEST_SUITE_P(Schemes, ConnectionRequestAuthE2E,
                         ::testing::Values(CrAuth::Digest, CrAuth::Basic, CrAuth::None),
                         [](const auto& caseInfo) {
                             // The None value reaches the default branch; any value not listed
                             // would be named None as well.
                             switch (caseInfo.param) {
                                 case CrAuth::Digest:
                                     return std::string("Digest");
                                 case CrAuth::Basic:
                                     return std::string("Basic");
                                 default:
                                     return std::string("None");
                             }
                         });

// Both the stored password and the typed one are wrong, so the prompt is shown once and its
// failure ends the run.
TEST_F(OperationE2E, WrongConnectionRequestPasswordAsksThenFailsWith401) {
    startSim();
    profile_.CPEPassword = "wrong";
    // Sets the reply the observer gives when the engine calls askCredentials.
    observer_->answerWith(Credentials{"cpe", "still-wrong"});
    EXPECT_EQ(runOperation(kRead), RunOutcome::ConnectionFailed);
    EXPECT_EQ(run_->result().message, "Error: Unauthorized (401)");
    const auto calls = observer_->calls();
    // Exactly four calls means the prompt was not repeated after the typed credentials were
    // refused as well.
    ASSERT_EQ(calls.size(), 4u);
    // rfind with position 0 is a prefix test, so only the call name is fixed and not the prompt
    // text after the colon.
    EXPECT_EQ(calls[0].rfind("askCredentials:", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1], "closeWaitDialog");
    EXPECT_EQ(calls[2], "showMessage:Error: Unauthorized (401)");
    EXPECT_EQ(calls[3], "runFinished");
    const auto connection = connectionLog();
    EXPECT_TRUE(Contains(connection, "Unauthorized server response (401)"));
    EXPECT_TRUE(Contains(connection, "Requesting server credentials from user"));
    EXPECT_TRUE(Contains(connection, "Connection failed, Unauthorized (401)."));
    EXPECT_EQ(results_.rowCount(), 0u);
    // No session was completed at the simulator, since the connection request itself never got
    // through.
    EXPECT_EQ(sim_->sessionsFinished(), 0u);
}

TEST_F(OperationE2E, RightCredentialsTypedAtThePromptGoOn) {
    startSim();
    profile_.CPEPassword = "wrong";
    // These are the credentials the simulator accepts with its default options, so the typed
    // answer replaces the wrong stored password.
    observer_->answerWith(Credentials{"cpe", "secret"});
    EXPECT_EQ(runOperation(kRead), RunOutcome::Completed);
    const auto calls = observer_->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].rfind("askCredentials:", 0), 0u) << calls[0];
    EXPECT_GT(results_.rowCount(), 5u);
}

TEST_F(OperationE2E, StopInTheMiddleOfASession) {
    auto options = simOptions();
    // Each reply from the device is delayed 3000 ms, and the test waits only 2500 ms for
    // runFinished, so a run that waited for the device's next post would fail.
    options.slowReplyMs = 3000;
    startSim(options);
    startRun(kRead);
    // The Inform has been answered; the device now takes its time.
    ASSERT_TRUE(WaitForLogLine(logs_->operationLogPath(), "Receiving CPE Inform message",
                               std::chrono::seconds(15)));
    run_->stop();
    // Well before the device's next post would arrive.
    EXPECT_TRUE(observer_->waitFor("runFinished", std::chrono::milliseconds(2500)));
    run_->wait();

    EXPECT_EQ(run_->outcome(), RunOutcome::Stopped);
    // A stopped run leaves an empty message, and only the status line and runFinished are
    // reported, so the stop shows no message box.
    EXPECT_EQ(run_->result().message, "");
    EXPECT_EQ(observer_->calls(),
              (std::vector<std::string>{"setStatusLine:" + std::string(captions::kReadParameters),
                                        "runFinished"}));
    // The stop is logged by the session and not by the connection, since the connection phase had
    // already finished when stop was called.
    EXPECT_TRUE(Contains(operationLog(), "\tSession stopped by user!"));
    EXPECT_FALSE(Contains(connectionLog(), "Connection stopped by user!"));
    EXPECT_EQ(results_.rowCount(), 0u);
}

// No simulator is started here: the connection request goes to a listener that accepts and stays
// silent, so the run is stuck in the connection phase when it is stopped.
TEST_F(OperationE2E, StopWhileTheConnectionRequestWaits) {
    SilentLoopbackListener silent;  // a device that takes the connection and never answers
    profile_.CPEPort = std::to_string(silent.port());

    startRun(kRead);
    ASSERT_TRUE(WaitForLogLine(logs_->connectionLogPath(), "Sending connection request"));
    run_->stop();
    EXPECT_TRUE(observer_->waitFor("runFinished", std::chrono::seconds(2)));
    run_->wait();

    EXPECT_EQ(run_->outcome(), RunOutcome::Stopped);
    // Only runFinished is reported, with no status line, because no session ever began.
    EXPECT_EQ(observer_->calls(), std::vector<std::string>{"runFinished"});
    EXPECT_TRUE(Contains(connectionLog(), "Connection stopped by user!"));
    EXPECT_FALSE(Contains(operationLog(), "\tSession stopped by user!"));
}

struct ListenCase {
    const char* name;
    // True makes the simulator send its Inform as soon as it starts.
    bool informNow;
    // The simulator's periodic Inform interval in seconds, 0 in the case that does not use it.
    unsigned periodicSeconds;
    // A piece of text that must occur within some operation-log line, matched as a substring.
    const char* event;
};

// Makes gtest print a case by its name in failure output instead of dumping its raw bytes.
void PrintTo(const ListenCase& c, std::ostream* out) { *out << c.name; }

class ListenOnlyE2E : public OperationE2E, public ::testing::WithParamInterface<ListenCase> {};

// The run only listens and sends no connection request, so the session must be opened by the
// device on its own, and the simulator is started only after the engine is listening.
TEST_P(ListenOnlyE2E, ServesTheDevicesOwnSession) {
    const ListenCase& c = GetParam();
    OperationRunOptions listenOnly;
    listenOnly.listenOnly = true;
    startRun(kRead, listenOnly);
    // The device must find the port open when it comes.
    ASSERT_TRUE(WaitForLogLine(logs_->operationLogPath(), "\tListening to requests"));
    auto options = simOptions();
    options.informNow = c.informNow;
    options.periodicSeconds = c.periodicSeconds;
    startSim(options);
    EXPECT_TRUE(finishRun());

    EXPECT_EQ(run_->outcome(), RunOutcome::Completed);
    EXPECT_GT(results_.rowCount(), 5u);
    EXPECT_EQ(observer_->calls(),
              (std::vector<std::string>{"closeWaitDialog", "fitResultColumns", "runFinished"}));
    // An empty connection log proves the run never tried to reach the device itself.
    EXPECT_EQ(ReadFileBytes(logs_->connectionLogPath()), "") << "no connection request was sent";
    const auto operation = operationLog();
    EXPECT_TRUE(Contains(operation, "Receiving CPE Inform message"));
    bool eventLogged = false;
    // A substring search, because the event code sits inside a longer logged line.
    for (const auto& line : operation) eventLogged |= line.find(c.event) != std::string::npos;
    EXPECT_TRUE(eventLogged) << c.event;
}

// The first case expects the BOOT event from an immediate Inform; the second turns that off and
// uses a 1-second periodic interval, so the session the run serves carries the PERIODIC event
// instead.
INSTANTIATE_TEST_SUITE_P(Sessions, ListenOnlyE2E,
                         ::testing::Values(ListenCase{"InformNow", true, 0, "1 BOOT"},
                                           ListenCase{"Periodic", false, 1, "2 PERIODIC"}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace halyard::test
