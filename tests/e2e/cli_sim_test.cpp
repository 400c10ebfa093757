// Every command family against the simulated gateway, in-process.
#include <nlohmann/json.hpp>
#include <thread>

#include "CliSimFixture.h"
#include "ScriptedAcs.h"
#include "cli/ExitCodes.h"
#include "sim/CpeSimulator.h"

namespace halyard::test {
namespace {

// Runs each family of commands in-process against a simulated gateway through the CliSim fixture:
// reads in every output format, stats views, sets, faults, ping, download and upload, reboot and
// factory reset, listen-only sessions, connection-request paths, credential prompts, progress
// lines and interrupts. Most tests call startSimAndDevice first, run a command with cli(...), and
// check stdout, stderr and the exit code against the simulator's own values. Output is checked
// with outside parsers (Python's csv module, nlohmann::json) as well as by text. The listen-only
// tests register the device first, start the command on a thread, wait for "Listening to requests"
// in the operation log, and only then start the simulator so that it informs by itself.
constexpr const char* kDeviceInfo = "InternetGatewayDevice.DeviceInfo.";

TEST_F(CliSim, GetAsCsvParsedByPython) {
    startSimAndDevice();
    // With no --format and no terminal, the output is CSV; the lowercase device name is accepted.
    auto result = cli({"get", "gateway", kDeviceInfo});
    ASSERT_EQ(result.code, 0) << result.err;
    // Without a terminal, stderr carries nothing but errors, so a successful read leaves it empty.
    EXPECT_EQ(result.err, "");  // not a terminal: nothing but errors
    // Parses with Python's csv module in the excel dialect; the rows come back with their fields
    // joined by "|".
    const std::string rows = ParseWithPythonCsv(result.out, "excel");
    EXPECT_EQ(rows.rfind("Name|Value\n", 0), 0u) << rows;
    EXPECT_NE(
        rows.find("\nInternetGatewayDevice.DeviceInfo.Manufacturer|" +
                  *sim_->parameterValue("InternetGatewayDevice.DeviceInfo.Manufacturer") + "\n"),
        std::string::npos)
        << rows;
    // A value with spaces and a plus sign survives CSV quoting and parsing whole.
    EXPECT_NE(rows.find("\nInternetGatewayDevice.DeviceInfo.Description|ADSL2+ wireless home "
                        "gateway (simulated)\n"),
              std::string::npos);
    EXPECT_NE(connectionLog().find("Connection established."), std::string::npos);
}

TEST_F(CliSim, GetAsJsonParsedByNlohmann) {
    startSimAndDevice();
    auto result =
        cli({"get", "Gateway", "InternetGatewayDevice.ManagementServer.", "--format", "json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const auto rows = nlohmann::json::parse(result.out);
    ASSERT_TRUE(rows.is_array());
    ASSERT_FALSE(rows.empty());
    bool sawUrl = false;
    for (const auto& row : rows) {
        // Each row has exactly four keys: name, value, writable and type.
        EXPECT_EQ(row.size(), 4u);
        if (row["name"] == "InternetGatewayDevice.ManagementServer.URL") {
            sawUrl = true;
            // The URL row holds the ACS URL the simulator was started with, marked writable and
            // typed xsd:string.
            EXPECT_EQ(row["value"], simOptions().acsUrl);
            EXPECT_EQ(row["writable"], true);
            EXPECT_EQ(row["type"], "xsd:string");
        }
    }
    EXPECT_TRUE(sawUrl);
}

TEST_F(CliSim, GetAsTsvAndTable) {
    startSimAndDevice();
    auto tsv = cli({"get", "Gateway", kDeviceInfo, "--format", "tsv"});
    ASSERT_EQ(tsv.code, 0) << tsv.err;
    // TSV has a Name and Value header with CRLF line ends.
    EXPECT_EQ(tsv.out.rfind("Name\tValue\r\n", 0), 0u);
    EXPECT_NE(
        tsv.out.find("\r\nInternetGatewayDevice.DeviceInfo.SoftwareVersion\t" +
                     *sim_->parameterValue("InternetGatewayDevice.DeviceInfo.SoftwareVersion") +
                     "\r\n"),
        std::string::npos);

    // A terminal gets the table by default.
    auto table = cli({"get", "Gateway", "InternetGatewayDevice.ManagementServer."},
                     Options().stdoutTerminal());
    ASSERT_EQ(table.code, 0) << table.err;
    EXPECT_EQ(table.out.rfind("Name ", 0), 0u) << table.out;
    std::istringstream lines(table.out);
    std::string header, line;
    std::getline(lines, header);
    // The table aligns its columns, so the header's "Value" position is where every row's value
    // starts.
    const std::size_t valueColumn = header.find("Value");
    bool sawWritable = false;
    while (std::getline(lines, line)) {
        if (line.rfind("InternetGatewayDevice.ManagementServer.URL ", 0) == 0) {
            EXPECT_EQ(line.substr(valueColumn, simOptions().acsUrl.size()), simOptions().acsUrl);
            // A writable parameter's row ends with "W".
            EXPECT_EQ(line.back(), 'W');
            sawWritable = true;
        }
    }
    EXPECT_TRUE(sawWritable);
}

TEST_F(CliSim, StatsKeepsOnlyTheViewsPieces) {
    startSimAndDevice();
    // The hosts view keeps only rows under LANDevice.1.Hosts., and only their IPAddress,
    // MACAddress and HostName values.
    auto result = cli({"stats", "Gateway", "hosts", "--format", "json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const auto rows = nlohmann::json::parse(result.out);
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        const std::string name = row["name"];
        EXPECT_EQ(name.rfind("InternetGatewayDevice.LANDevice.1.Hosts.", 0), 0u) << name;
        EXPECT_TRUE(name.find(".IPAddress") != std::string::npos ||
                    name.find(".MACAddress") != std::string::npos ||
                    name.find(".HostName") != std::string::npos)
            << name;
    }
}

TEST_F(CliSim, SetChangesTheValueOnTheDevice) {
    startSimAndDevice();
    const std::string name = "InternetGatewayDevice.ManagementServer.PeriodicInformInterval";
    auto result = cli({"set", "Gateway", name, "7200", "--type", "xsd:unsignedInt"});
    ASSERT_EQ(result.code, 0) << result.err;
    // A single-value set reports the parameter by name on stdout and leaves stderr empty.
    EXPECT_EQ(result.out, "Success: Parameter " + name + " changed.\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(sim_->parameterValue(name), "7200");
    // The given type reaches the device as the XML value's xsi:type.
    EXPECT_NE(operationLog().find("xsi:type=\"xsd:unsignedInt\">7200</Value>"), std::string::npos);

    // Markup in a value reaches the device as text.
    const std::string code = "InternetGatewayDevice.DeviceInfo.ProvisioningCode";
    // Markup characters in a value are sent as text and stored unchanged.
    ASSERT_EQ(cli({"set", "Gateway", code, "a&b<c>"}).code, 0);
    EXPECT_EQ(sim_->parameterValue(code), "a&b<c>");
}

TEST_F(CliSim, FaultExitsOneWithTheFaultOnStandardError) {
    SimOptions options = simOptions();
    // The simulator faults any request on this path.
    options.faultPaths = {"InternetGatewayDevice.Bad."};
    startSimAndDevice(options);
    auto result = cli({"get", "Gateway", "InternetGatewayDevice.Bad.", "--format", "json"});
    EXPECT_EQ(result.code, cli::kExitFault);
    EXPECT_EQ(result.err, "Fault: Invalid parameter name (9005)\n");
    // A fault prints no JSON list at all, so an empty result and a failure can be told apart.
    EXPECT_EQ(result.out, "");  // no list: a fault is no empty result
}

// An empty JSON list is a read that succeeded and found nothing.
TEST_F(CliSim, ReadWithNoRowsPrintsAnEmptyJsonList) {
    startSimAndDevice();
    // A filter that matches nothing leaves no rows, but the read itself succeeded.
    auto result = cli({"get", "Gateway", "InternetGatewayDevice.ManagementServer.", "--filter",
                       "NoSuchPiece", "--format", "json"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(nlohmann::json::parse(result.out), nlohmann::json::array()) << result.out;
}

TEST_F(CliSim, PingRunsOverTwoSessions) {
    startSimAndDevice();
    // Runs ping with 3 repetitions, a 900 ms try timeout and 64-byte blocks.
    auto result = cli({"ping", "Gateway", "192.168.1.1", "--repetitions", "3", "--try-timeout",
                       "900", "--size", "64", "--format", "json"});
    ASSERT_EQ(result.code, 0) << result.err;
    std::map<std::string, std::string> values;
    for (const auto& row : nlohmann::json::parse(result.out)) values[row["name"]] = row["value"];
    const std::string prefix = "InternetGatewayDevice.IPPingDiagnostics.";
    // Exactly five result rows come back; the settings are not among them.
    ASSERT_EQ(values.size(), 5u) << result.out;
    // All three repetitions succeeded.
    EXPECT_EQ(values[prefix + "SuccessCount"], "3");
    EXPECT_TRUE(values.count(prefix + "AverageResponseTime"));
    // --try-timeout became the device's Timeout and --size became DataBlockSize.
    EXPECT_EQ(sim_->parameterValue(prefix + "Timeout"), "900");
    EXPECT_EQ(sim_->parameterValue(prefix + "DataBlockSize"), "64");
    // The diagnostic runs over at least two sessions, so the simulator finishes two or more.
    EXPECT_GE(sim_->sessionsFinished(), 2u);
}

TEST_F(CliSim, DownloadFetchesTheFile) {
    ScriptedAcs files;  // only its file server is used
    ASSERT_TRUE(files.start());
    // A 50000-byte file, large enough to check that the whole body arrives.
    const std::string firmware(50000, 'f');
    files.serveFile("/fw.bin", firmware);
    startSimAndDevice();
    auto result =
        cli({"download", "Gateway", files.url("/fw.bin"), "--file-type", "1", "--password-stdin"},
            Options().input("file secret\n"));
    ASSERT_EQ(result.code, 0) << result.err;
    // The simulator received the file byte for byte.
    EXPECT_EQ(sim_->lastDownload(), firmware);
    EXPECT_NE(result.out.find("InternetGatewayDevice.TransferComplete.CompleteTime,"),
              std::string::npos)
        << result.out;
    const std::string log = operationLog();
    // The log shows file type 1 together with its name.
    EXPECT_NE(log.find("<FileType>1 Firmware Upgrade Image</FileType>"), std::string::npos);
    // The log hides the file server's password.
    EXPECT_EQ(log.find("file secret"), std::string::npos);
}

TEST_F(CliSim, FailedTransferExitsOne) {
    startSimAndDevice();
    auto result = cli({"download", "Gateway",
                       "http://127.0.0.1:" + std::to_string(FreeLoopbackPort()) + "/none.bin"});
    EXPECT_EQ(result.code, cli::kExitFault);
    EXPECT_EQ(result.err.rfind("Fault: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("(9010)"), std::string::npos) << result.err;
}

TEST_F(CliSim, UploadSendsTheFile) {
    ScriptedAcs files;
    ASSERT_TRUE(files.start());
    startSimAndDevice();
    auto result = cli(
        {"upload", "Gateway", files.url("/up/config.cfg"), "--file-type", "3", "--instance", "1"});
    ASSERT_EQ(result.code, 0) << result.err;
    // The file server received a non-empty upload at the given path.
    EXPECT_FALSE(files.uploaded("/up/config.cfg").empty());
    // File type 3 with --instance 1 shows up in the log as the numbered vendor configuration file.
    EXPECT_NE(operationLog().find("<FileType>3 Vendor Configuration File 1</FileType>"),
              std::string::npos);
}

TEST_F(CliSim, RebootWithYes) {
    startSimAndDevice();
    auto result = cli({"reboot", "Gateway", "--yes"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "Success: Reboot performed.\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(CliSim, FactoryResetConfirmedOnTheTerminal) {
    startSimAndDevice();
    // "yes" typed at the prompt confirms the reset.
    ScriptedPrompter prompter({std::string("yes")});
    auto result = cli({"factory-reset", "Gateway"}, Options().answers(&prompter));
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "Success: Factory Reset performed.\n");
}

TEST_F(CliSim, ListenOnlyAnswersTheDevicesOwnSession) {
    addDevice(1);  // no connection request is sent, so no port is needed
    CliResult result;
    std::thread command([&] {
        // --listen-only waits for the device to open the session itself, so nothing is sent to it.
        result = run({"get", "Gateway", kDeviceInfo, "--listen-only", "--loopback-only"});
    });
    ASSERT_TRUE(
        WaitFor([&] { return operationLog().find("Listening to requests") != std::string::npos; }));
    SimOptions options = simOptions();
    // informNow makes the simulator start a session as soon as it is running, which answers the
    // waiting command.
    options.informNow = true;
    startSim(options);
    command.join();
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("\r\nInternetGatewayDevice.DeviceInfo.Manufacturer,"),
              std::string::npos);
    // The data came from the device's own session; no connection request was made.
    EXPECT_EQ(connectionLog().find("Connecting to"), std::string::npos);
}

// A device that takes connection requests only at the path it reports
// answers 404 elsewhere: once it has reported its path, the 404 says which
// path it reported and how to take it.
TEST_F(CliSim, NotFoundAtAnotherPathThanTheReportedOnePointsToIt) {
    addDevice(1);  // the sim's port is not known yet; nothing is sent
    CliResult listened;
    std::thread command([&] {
        listened = run({"get", "Gateway", kDeviceInfo, "--listen-only", "--loopback-only"});
    });
    ASSERT_TRUE(
        WaitFor([&] { return operationLog().find("Listening to requests") != std::string::npos; }));
    SimOptions options = simOptions();
    options.informNow = true;
    // The simulator takes connection requests only at this path, which it reports in its Inform.
    options.crPath = "/e10adc39";
    startSim(options);
    command.join();
    ASSERT_EQ(listened.code, 0) << listened.err;
    // Waits until the simulator has finished its session before reading the address it reported.
    ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
    const std::string reported = sim_->connectionRequestUrl();
    // Even the successful read tells the operator which connection-request address the device
    // reports.
    EXPECT_NE(listened.err.find("reports its connection request address as " + reported),
              std::string::npos)
        << listened.err;

    // The address and port as reported, the path not.
    const std::string port = std::to_string(sim_->connectionRequestPort());
    // Points the tool at the simulator's port but leaves the request path as "/".
    ASSERT_EQ(run({"device", "set", "Gateway", "--cpe-port", port}).code, 0);
    auto notFound = cli({"get", "Gateway", kDeviceInfo});
    EXPECT_EQ(notFound.code, cli::kExitConnection) << notFound.err;
    EXPECT_NE(notFound.err.find("Error: Not Found (404)"), std::string::npos) << notFound.err;
    // The 404 message names the reported address, its path and the path actually used, and the
    // connection log records the same.
    EXPECT_NE(notFound.err.find("last reported its connection request address as " + reported +
                                ", with the path /e10adc39; the request went to /."),
              std::string::npos)
        << notFound.err;
    EXPECT_NE(notFound.err.find("--cpe-address-from-last-inform"), std::string::npos);
    EXPECT_NE(connectionLog().find("with the path /e10adc39"), std::string::npos);

    // This option takes the address, path included, from the last Inform, after which the read
    // succeeds with no hint.
    ASSERT_EQ(run({"device", "set", "Gateway", "--cpe-address-from-last-inform"}).code, 0);
    auto read = cli({"get", "Gateway", kDeviceInfo});
    EXPECT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(read.err.find("connection request address"), std::string::npos) << read.err;
}

// A 404 with nothing reported, or at the reported path itself, has no hint.
TEST_F(CliSim, NotFoundWithoutAReportedPathHasNoHint) {
    SimOptions options = simOptions();
    options.crPath = "/e10adc39";
    // No Inform has been received yet, so there is no reported path to point to and the 404 stands
    // alone.
    startSimAndDevice(options);
    auto notFound = cli({"get", "Gateway", kDeviceInfo});
    EXPECT_EQ(notFound.code, cli::kExitConnection);
    EXPECT_EQ(notFound.err, "Error: Not Found (404)\n");
}

TEST_F(CliSim, CredentialsAskedOnTheTerminal) {
    SimOptions options = simOptions();
    // The simulator requires Basic authentication for connection requests.
    options.crAuth = CrAuth::Basic;
    startSim(options);
    addDevice(sim_->connectionRequestPort(), false);

    // The scripted answers give the username, then the password.
    ScriptedPrompter prompter({std::string("cpe"), std::string("secret")});
    auto result = cli({"get", "Gateway", kDeviceInfo}, Options().answers(&prompter));
    ASSERT_EQ(result.code, 0) << result.err;
    ASSERT_EQ(prompter.prompts().size(), 2u);
    EXPECT_EQ(prompter.prompts()[0].text, "Username: ");
    // The username is echoed and the password is not.
    EXPECT_TRUE(prompter.prompts()[0].echo);
    EXPECT_EQ(prompter.prompts()[1].text, "Password: ");
    EXPECT_FALSE(prompter.prompts()[1].echo);
    // Before the prompts, the text shown names the server and warns the operator.
    EXPECT_EQ(prompter.shown().rfind("The server 127.0.0.1 at ", 0), 0u) << prompter.shown();
    EXPECT_NE(prompter.shown().find(" requires a username and password.\n\nWarning: "),
              std::string::npos);

    // Without a terminal the prompt counts as cancelled.
    auto refused = cli({"get", "Gateway", kDeviceInfo});
    EXPECT_EQ(refused.code, cli::kExitConnection);
    EXPECT_EQ(refused.err, "Error: Unauthorized (401)\n");
}

TEST_F(CliSim, ProgressOnATerminalOnly) {
    SimOptions options = simOptions();
    // Slow replies leave time for the progress line and its row count to be drawn.
    options.slowReplyMs = 150;  // time for the row count to be drawn
    startSimAndDevice(options);
    auto shown = cli({"get", "Gateway", kDeviceInfo}, Options().stderrTerminal());
    ASSERT_EQ(shown.code, 0) << shown.err;
    // Each progress update starts with \r\033[K, which returns to the start of the line and clears
    // it.
    EXPECT_EQ(shown.err.rfind("\r\033[KWaiting for CPE reply...", 0), 0u) << shown.err;
    EXPECT_NE(shown.err.find("\r\033[KWait while retrieving CPE Parameters..."), std::string::npos);
    EXPECT_NE(shown.err.find(" rows received"), std::string::npos) << shown.err;
    // The line is taken away before the results are written.
    EXPECT_EQ(shown.err.substr(shown.err.size() - 4), "\r\033[K");

    auto quiet = cli({"get", "Gateway", kDeviceInfo});
    EXPECT_EQ(quiet.code, 0);
    // Without a terminal on stderr, no progress line is written.
    EXPECT_EQ(quiet.err, "");
}

TEST_F(CliSim, CtrlCDuringTheSessionIsStop) {
    SimOptions options = simOptions();
    // Two-second replies keep the session open long enough to be interrupted partway through.
    options.slowReplyMs = 2000;
    startSimAndDevice(options);
    cli::Interrupt interrupt;
    CliResult result;
    std::thread command([&] {
        result = run({"get", "Gateway", kDeviceInfo, "--loopback-only"},
                     Options().interruptedBy(&interrupt));
    });
    // Interrupts only once the connection is established, so the stop falls inside the session
    // itself.
    ASSERT_TRUE(WaitFor(
        [&] { return connectionLog().find("Connection established.") != std::string::npos; }));
    interrupt.raise();
    command.join();
    EXPECT_EQ(result.code, cli::kExitStopped);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Stopped by user.\n");
    EXPECT_NE(operationLog().find(" Session stopped by user!\r\n"), std::string::npos);
    // The stop is logged in the operation log alone; the connection itself completed and is not
    // marked as stopped.
    EXPECT_EQ(connectionLog().find("stopped"), std::string::npos);
}

}  // namespace
}  // namespace halyard::test
