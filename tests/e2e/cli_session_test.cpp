// Operations that end before or without a device: failed connection
// requests, the timeout, Ctrl-C, refused confirmations, and the logs command.
#include <unistd.h>

#include <thread>

#include "../support/RawClient.h"
#include "CliHarness.h"
#include "cli/ExitCodes.h"

namespace halyard::test {
namespace {

class CliSession : public CliTest {
  protected:
    void addDevice(std::uint16_t cpePort) {
        acsPort_ = std::to_string(FreeLoopbackPort());
        auto set = run({"device", "set", "Gateway", "--acs-port", acsPort_, "--acs-path", "/acs",
                        "--cpe-address", "127.0.0.1", "--cpe-port", std::to_string(cpePort)});
        ASSERT_EQ(set.code, 0) << set.err;
    }

    // Runs the command on a thread of its own and raises Ctrl-C once the
    // log line `when` has been written.
    CliResult runAndInterrupt(const std::vector<std::string>& args, const std::string& when,
                              bool connectionLog) {
        cli::Interrupt interrupt;
        CliResult result;
        std::thread command([&] { result = run(args, Options().interruptedBy(&interrupt)); });
        EXPECT_TRUE(WaitFor([&] {
            return (connectionLog ? connectionLog_() : operationLog()).find(when) !=
                   std::string::npos;
        }));
        interrupt.raise();
        command.join();
        return result;
    }
    std::string connectionLog_() const { return connectionLog(); }

    std::string acsPort_;
};

TEST_F(CliSession, ConnectionRequestNobodyAnswersExitsThree) {
    addDevice(FreeLoopbackPort());
    // The lowercase name still finds the device. Nothing listens on the free CPE port, so the
    // connection request gets no reply.
    auto result = run({"get", "gateway", "InternetGatewayDevice.", "--loopback-only"});
    EXPECT_EQ(result.code, cli::kExitConnection);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Error: No Reply From CPE\n");
    // The connection log records the same failure that the operator reads on stderr.
    EXPECT_NE(connectionLog().find("Connection failed, No Reply From CPE."), std::string::npos);
}

TEST_F(CliSession, AcsPortInUseExitsThree) {
    // The listener holds the port, so the tool cannot open its own ACS listener there.
    SilentLoopbackListener busy;  // holds the ACS port
    acsPort_ = std::to_string(busy.port());
    ASSERT_EQ(run({"device", "set", "Gateway", "--acs-port", acsPort_, "--cpe-port", "1"}).code, 0);
    auto result = run({"get", "Gateway", "X.", "--loopback-only"});
    EXPECT_EQ(result.code, cli::kExitConnection);
    EXPECT_EQ(result.err.rfind("Error: ", 0), 0u) << result.err;
    EXPECT_EQ(result.out, "");
}

TEST_F(CliSession, ListenOnlyTimeoutStopsTheSessionAndExitsFour) {
    // CPE port 1 is never contacted: with --listen-only the tool only waits for the device to call
    // in.
    addDevice(1);
    auto result = run({"get", "Gateway", "InternetGatewayDevice.", "--listen-only", "--timeout",
                       "1", "--loopback-only"});
    EXPECT_EQ(result.code, cli::kExitStopped);
    EXPECT_EQ(result.out, "");
    // The message is worded in seconds, singular for 1; the later two-second case uses "seconds".
    EXPECT_EQ(result.err, "Error: No answer within 1 second; the session was stopped.\n");
    const std::string log = operationLog();
    EXPECT_NE(log.find("Listening to requests"), std::string::npos) << log;
    // The log names the time limit, not the operator.
    EXPECT_NE(log.find(" Session stopped: no answer within 1 second\r\n"), std::string::npos)
        << log;
    // The session was ended by its time limit, so the log must not blame the user.
    EXPECT_EQ(log.find("stopped by user"), std::string::npos) << log;
    // No connection request was sent.
    EXPECT_EQ(connectionLog().find("Connecting to"), std::string::npos);
}

// Another host's GET on the ACS address is answered and changes nothing:
// the run goes on waiting for the device until its time limit.
TEST_F(CliSession, AnotherHostsGetLeavesTheRunWaitingForTheDevice) {
    // Runs on a thread so the test can act as another host while the command waits.
    addDevice(1);
    CliResult result;
    std::thread command([&] {
        result = run({"get", "Gateway", "InternetGatewayDevice.", "--listen-only", "--timeout", "2",
                      "--loopback-only"});
    });
    EXPECT_TRUE(
        WaitFor([&] { return operationLog().find("Listening to requests") != std::string::npos; }));
    // Connects to the ACS port that addDevice chose.
    RawClient stranger("127.0.0.1", static_cast<std::uint16_t>(std::stoi(acsPort_)));
    EXPECT_TRUE(stranger.send("GET /acs HTTP/1.1\r\nHost: acs\r\n\r\n"));
    // The stranger's GET is answered 200, but it is not taken as the device's session, so the run
    // still ends on its time limit.
    EXPECT_EQ(stranger.readStatus(), 200);
    command.join();
    EXPECT_EQ(result.code, cli::kExitStopped);
    EXPECT_EQ(result.err, "Error: No answer within 2 seconds; the session was stopped.\n");
}

TEST_F(CliSession, CtrlCWhileListeningIsStop) {
    addDevice(1);
    // With --timeout 0 the run is still listening when the interrupt comes, so the stop is put
    // down to the user.
    auto result = runAndInterrupt(
        {"stats", "Gateway", "wan", "--listen-only", "--timeout", "0", "--loopback-only"},
        "Listening to requests", false);
    EXPECT_EQ(result.code, cli::kExitStopped);
    EXPECT_EQ(result.err, "Stopped by user.\n");
    EXPECT_NE(operationLog().find(" Session stopped by user!\r\n"), std::string::npos);
}

TEST_F(CliSession, CtrlCDuringTheConnectionRequestIsStop) {
    // The device port is held by a listener, and the interrupt comes while the connection request
    // is being sent.
    SilentLoopbackListener device;
    addDevice(device.port());
    auto result = runAndInterrupt({"get", "Gateway", "X.", "--loopback-only"},
                                  "Sending connection request", true);
    EXPECT_EQ(result.code, cli::kExitStopped);
    EXPECT_EQ(result.err, "Stopped by user.\n");
    const std::string log = connectionLog();
    EXPECT_NE(log.find(" - Connection stopped by user!\r\n"), std::string::npos) << log;
    // An interrupted request is logged as stopped, not as failed, and no session starts, so the
    // operation log stays empty.
    EXPECT_EQ(log.find("Connection failed"), std::string::npos);
    EXPECT_EQ(operationLog(), "");
}

TEST_F(CliSession, RebootWithoutTerminalNeedsYes) {
    addDevice(1);
    // Logs of an earlier session that a refused action must leave alone.
    std::filesystem::create_directories(logFolder());
    std::ofstream(logFolder() / "TR-069Status.log") << "earlier\r\n";
    // Both reboot and factory-reset need --yes when there is no terminal to ask on, and the error
    // says so.
    for (const char* action : {"reboot", "factory-reset"}) {
        auto result = run({action, "Gateway"});
        EXPECT_EQ(result.code, cli::kExitUsage) << action;
        EXPECT_NE(result.err.find("--yes"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // The earlier log is unchanged, so a refused action neither starts a session nor truncates the
    // logs.
    EXPECT_EQ(connectionLog(), "earlier\r\n");
}

TEST_F(CliSession, ConfirmationAnsweredNoSendsNothing) {
    addDevice(1);
    std::filesystem::create_directories(logFolder());
    std::ofstream(logFolder() / "TR-069Status.log") << "earlier\r\n";
    // "n", an empty line, "maybe" and no answer at all all count as no. Each one is prompted
    // exactly once and exits as a usage error.
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>("n"), std::optional<std::string>(""),
          std::optional<std::string>("maybe"), std::optional<std::string>()}) {
        ScriptedPrompter prompter({answer});
        auto result = run({"reboot", "Gateway"}, Options().answers(&prompter));
        EXPECT_EQ(result.code, cli::kExitUsage);
        ASSERT_EQ(prompter.prompts().size(), 1u);
        EXPECT_EQ(prompter.prompts()[0].text,
                  "Are you sure you want to perform the selected action? [y/N] ");
    }
    EXPECT_EQ(connectionLog(), "earlier\r\n");
}

TEST_F(CliSession, ConfirmationAnsweredYesStartsTheSession) {
    addDevice(FreeLoopbackPort());
    // An uppercase "Y" counts as yes.
    ScriptedPrompter prompter({std::string("Y")});
    auto result =
        run({"factory-reset", "Gateway", "--loopback-only"}, Options().answers(&prompter));
    // Nothing listens for the connection request: the session was started.
    EXPECT_EQ(result.code, cli::kExitConnection);
    // A connection attempt in the log shows that the session started after the confirmation.
    EXPECT_NE(connectionLog().find("Connecting to http://127.0.0.1:"), std::string::npos);
}

TEST_F(CliSession, LogsPrintsBothLogsUnderHeadings) {
    addDevice(FreeLoopbackPort());
    // A failed run is enough to leave a connection log for the logs command to print.
    ASSERT_EQ(run({"get", "Gateway", "X.", "--loopback-only"}).code, cli::kExitConnection);
    const std::string connection = run({"logs", "--connection"}).out;
    EXPECT_NE(connection.find(" - Connecting to http://127.0.0.1:"), std::string::npos);
    EXPECT_NE(connection.find(" - Connection failed, No Reply From CPE.\n"), std::string::npos);
    // The logs command turns CRLF into LF, and with a single log chosen it prints no heading.
    EXPECT_EQ(connection.find('\r'), std::string::npos);
    EXPECT_EQ(connection.find("=="), std::string::npos);

    // Writes the operation log file directly, so the exact output can be compared line by line.
    std::ofstream(logFolder() / "TR-069Operation.log")
        << "12/12/26 10:00:00 - Waiting for CPE session request\r\n\t10:00:00 detail\r\n";
    EXPECT_EQ(run({"logs", "--operation"}).out,
              "12/12/26 10:00:00 - Waiting for CPE session request\n\t10:00:00 detail\n");
    auto both = run({"logs"});
    EXPECT_EQ(both.code, 0);
    // With no option both logs are printed, each under its heading, with a blank line between
    // them.
    EXPECT_EQ(both.out, "== Last Connection Log ==\n" + connection +
                            "\n== Last Operation Log ==\n"
                            "12/12/26 10:00:00 - Waiting for CPE session request\n"
                            "\t10:00:00 detail\n");
}

TEST_F(CliSession, LogsOnATerminalShowControlCharacters) {
    std::filesystem::create_directories(logFolder());
    // The log holds an escape byte, written in C++ as \x1b.
    std::ofstream(logFolder() / "TR-069Operation.log") << "\tbody \x1b[2J<x/>\r\n";
    // On a terminal the escape byte is shown as the text \x1b, while tabs are kept. Without a
    // terminal the bytes pass through unchanged.
    EXPECT_EQ(run({"logs", "--operation"}, Options().stdoutTerminal()).out,
              "\tbody \\x1b[2J<x/>\n");
    EXPECT_EQ(run({"logs", "--operation"}).out, "\tbody \x1b[2J<x/>\n");
}

TEST_F(CliSession, LogsWithoutAnySessionPrintOnlyHeadings) {
    auto result = run({"logs"});
    EXPECT_EQ(result.code, 0);
    // With no logs yet, only the two headings are printed.
    EXPECT_EQ(result.out, "== Last Connection Log ==\n\n== Last Operation Log ==\n");
}

// A run holding the logs (another halyard-cli or the window) keeps them: the
// second run is refused before anything is sent or written.
TEST_F(CliSession, AnotherRunningOperationIsRefusedAndExitsThree) {
    addDevice(FreeLoopbackPort());
    // This SessionLogs object in the test process takes the logs first; an empty refusal means it
    // got them.
    SessionLogs other(logFolder());
    ASSERT_EQ(other.beginRun().refusal, "");
    other.writeOperationLog("the other run");
    auto result = run({"get", "Gateway", "X.", "--loopback-only"});
    EXPECT_EQ(result.code, cli::kExitConnection);
    // The refusal names the holder's process, which here is the test process itself.
    EXPECT_EQ(result.err, "Error: Another operation is running (process " +
                              std::to_string(::getpid()) + ").\n");
    // The other run's log line is left in place, and this run writes no connection log.
    EXPECT_NE(operationLog().find(" - the other run\r\n"), std::string::npos);
    EXPECT_EQ(connectionLog(), "");
    other.endRun();
    // Once the other run ends, the same command gets as far as the connection request.
    EXPECT_EQ(run({"get", "Gateway", "X.", "--loopback-only"}).err, "Error: No Reply From CPE\n");
}

TEST_F(CliSession, LogsThatCannotBeWrittenAreSaidAtOnceAndByLogs) {
    addDevice(FreeLoopbackPort());
    ASSERT_EQ(run({"get", "Gateway", "X.", "--loopback-only"}).code, cli::kExitConnection);
    // After a run that wrote its logs, the logs command has no note to add.
    EXPECT_EQ(run({"logs"}).err, "");
    std::filesystem::remove(logFolder() / "TR-069Status.log");
    // A directory in place of the log file makes the connection log impossible to open.
    std::filesystem::create_directory(logFolder() / "TR-069Status.log");
    auto result = run({"get", "Gateway", "X.", "--loopback-only"});
    EXPECT_EQ(result.code, cli::kExitConnection);
    // The warning comes first and names the folder and the reason; the run still goes on to its
    // connection error.
    EXPECT_EQ(
        result.err.rfind(
            "Warning: The session logs cannot be written in " + logFolder().string() + " (", 0),
        0u)
        << result.err;
    EXPECT_NE(result.err.find("); this session is not logged.\nError: No Reply From CPE\n"),
              std::string::npos)
        << result.err;
    // The logs command then notes that what it prints is from an earlier session.
    EXPECT_EQ(run({"logs", "--operation"}).err,
              "Note: The last run could not write its logs; these are from an earlier session.\n");
}

}  // namespace
}  // namespace halyard::test
