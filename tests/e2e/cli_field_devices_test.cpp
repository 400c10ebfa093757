// halyard-cli against a simulated gateway that behaves as devices in the
// field do, one quirk at a time: what the operator sees (rows, message, exit
// code) and what the operation log says.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "../support/ScriptedDevice.h"
#include "CliSimFixture.h"
#include "ScriptedAcs.h"
#include "cli/ExitCodes.h"
#include "store/DeviceProfileStore.h"

namespace halyard::test {
namespace {

// Runs halyard-cli end to end against a simulated gateway and checks what each run leaves behind.
// Each test gets a simulator from SimOptions (starting from simOptions()), starts it with
// startSimAndDevice or with startSim plus a device profile, calls cli() and then checks the exit
// code, standard output, standard error and the operation log. The table-driven test reuses one
// fixture for every case and stops and drops sim_ after each one so the next case starts its own
// simulator. The remaining tests parse JSON output through Rows, or script a device by hand to
// cover timeouts, password faults, very large models and the stored connection request address.
constexpr const char* kDeviceInfo = "InternetGatewayDevice.DeviceInfo.";
constexpr const char* kManagement = "InternetGatewayDevice.ManagementServer.";

// One row of the quirk table. quirk edits the simulator options before the simulator starts, args
// is the CLI command line, and the three strings are matched against the run's output and log in
// different ways (see the loop).
struct QuirkCase {
    const char* what;
    // Receives the options by reference, so several fields can be changed at once to combine
    // quirks.
    std::function<void(SimOptions&)> quirk;
    std::vector<std::string> args;
    int code;
    std::string out;  // found in standard output
    std::string err;  // standard error starts with it ("" for empty)
    std::string log;  // found in the operation log
};

// The rows of a JSON result by name: value and writable mark.
std::map<std::string, std::pair<std::string, bool>> Rows(const std::string& json) {
    // The map is keyed and sorted by name, and a repeated name keeps only its last row. The sorted
    // order lets two results be compared pairwise with std::mismatch.
    std::map<std::string, std::pair<std::string, bool>> rows;
    for (const auto& row : nlohmann::json::parse(json)) {
        // nlohmann::json throws if the output is not valid JSON or a field has the wrong type, so
        // malformed output fails the test instead of producing rows.
        rows[row["name"]] = {row["value"], row["writable"]};
    }
    return rows;
}

// Adds nothing to CliSim; it exists to give these tests their own group name.
class CliFieldDevices : public CliSim {};

TEST_F(CliFieldDevices, EachQuirkEndsAsTheOperatorExpects) {
    const std::vector<QuirkCase> cases = {
        {"Writable written as true/false",
         [](SimOptions& o) { o.writableAsText = true; },
         {"get", "Gateway", kManagement, "--format", "json"},
         0,
         "InternetGatewayDevice.ManagementServer.URL",
         "",
         "<Writable>true</Writable>"},
        {"responses without cwmp:ID",
         [](SimOptions& o) { o.noCwmpId = true; },
         {"get", "Gateway", kDeviceInfo, "--format", "json"},
         0,
         "InternetGatewayDevice.DeviceInfo.SoftwareVersion",
         "",
         "Receiving CPE Get Parameter Values Response message"},
        {"connection request answered 204",
         [](SimOptions& o) { o.crStatus = 204; },
         {"get", "Gateway", kDeviceInfo, "--format", "json"},
         0,
         "InternetGatewayDevice.DeviceInfo.SoftwareVersion",
         "",
         "Receiving CPE Inform message"},
        {"only full names readable: retried by names",
         [](SimOptions& o) { o.valuesByNameOnly = true; },
         {"get", "Gateway", kDeviceInfo, "--format", "json"},
         0,
         "InternetGatewayDevice.DeviceInfo.SoftwareVersion",
         "",
         "Reading values by full names"},
        {"only full names readable: read by names from the start",
         [](SimOptions& o) { o.valuesByNameOnly = true; },
         {"get", "Gateway", kDeviceInfo, "--format", "json", "--values-by-name"},
         0,
         "InternetGatewayDevice.DeviceInfo.SoftwareVersion",
         "",
         "xsd:string["},
        {"the device asks for the ACS's methods first",
         [](SimOptions& o) { o.askRpcMethods = true; },
         {"reboot", "Gateway", "--yes"},
         0,
         "Success: Reboot performed.",
         "",
         "Sending ACS Get RPC Methods Response message"},
        {"a fault to the Download ends the run at once",
         [](SimOptions& o) { o.faultRpcs = {"Download"}; },
         {"download", "Gateway", "http://127.0.0.1:9/fw.bin", "--timeout", "60"},
         cli::kExitFault,
         "",
         "Fault: ",
         "Receiving CPE Fault message"},
        {"a fault to the ping results read in the later session ends the run",
         [](SimOptions& o) { o.faultRpcs = {"GetParameterNames"}; },
         {"ping", "Gateway", "127.0.0.1", "--session-timeout", "60"},
         cli::kExitFault,
         "",
         "Fault: ",
         "Sending ACS Get Ping Parameters request"},
        {"no GetParameterAttributes: the device's fault 9000 is what the operator reads",
         [](SimOptions& o) { o.unsupportedRpcs = {"GetParameterAttributes"}; },
         {"get-attributes", "Gateway", kDeviceInfo, "--format", "json"},
         cli::kExitFault,
         "",
         "Fault: Method not supported (9000)\n",
         "Sending ACS Get Parameter Attributes request"},
        {"no AddObject, another prefix and no cwmp:ID",
         [](SimOptions& o) {
             // The device lacks AddObject, writes the CWMP prefix as "ns" bound to another
             // namespace, and leaves out cwmp:ID. The fault must still reach the operator as 9000,
             // and the log shows the ns: prefix unchanged.
             o.unsupportedRpcs = {"AddObject"};
             o.cwmpPrefix = "ns";
             o.cwmpNamespace = "1-2";
             o.noCwmpId = true;
         },
         {"add-object", "Gateway",
          "InternetGatewayDevice.WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.PortMapping."},
         cli::kExitFault,
         "",
         "Fault: Method not supported (9000)\n",
         "<ns:Fault><FaultCode>9000</FaultCode>"},
        {"a device's own method list, without what it lacks",
         [](SimOptions& o) {
             // The reported method list must leave out both missing methods. The expected CSV
             // lines end in CRLF.
             o.unsupportedRpcs = {"ScheduleInform", "AddObject"};
         },
         {"rpc-methods", "Gateway", "--format", "csv"},
         0,
         "\r\nDeleteObject\r\nGetParameterAttributes\r\nSetParameterAttributes\r\n",
         "",
         "<string>DeleteObject</string>"},
        {"another prefix bound to a later CWMP namespace",
         [](SimOptions& o) {
             o.cwmpPrefix = "ns";
             o.cwmpNamespace = "1-2";
         },
         {"get", "Gateway", kDeviceInfo, "--format", "json"},
         0,
         "InternetGatewayDevice.DeviceInfo.SoftwareVersion",
         "",
         "<ns:GetParameterValuesResponse>"},
    };
    for (const QuirkCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts every case from fresh defaults so that one case's quirk cannot carry into the
        // next.
        SimOptions options = simOptions();
        c.quirk(options);
        startSimAndDevice(options);
        const auto result = cli(c.args);
        // On failure, standard error is printed to show why the code differs.
        EXPECT_EQ(result.code, c.code) << result.err;
        EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
        if (c.err.empty()) {
            // An empty expectation means standard error must be exactly empty, not merely start
            // with "".
            EXPECT_EQ(result.err, "");
        } else {
            // rfind with position 0 matches only at the start, so this checks that standard error
            // begins with the expected text. For example, "Fault: Method not supported (9000)\n"
            // must open the output, not just appear somewhere in it.
            EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << result.err;
        }
        EXPECT_NE(operationLog().find(c.log), std::string::npos);
        // Stops and releases this case's simulator so the next startSimAndDevice does not collide
        // with it.
        sim_->stop();
        sim_.reset();
    }
}

TEST_F(CliFieldDevices, WritableAsTextReadsAsWritable) {
    SimOptions options = simOptions();
    options.writableAsText = true;
    startSimAndDevice(options);
    const auto result = cli({"get", "Gateway", kManagement, "--format", "json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const auto rows = Rows(result.out);
    // With writableAsText the device sends "true"/"false" instead of 1/0. Both must still come out
    // as the boolean mark: true for URL and false for ParameterKey.
    EXPECT_TRUE(rows.at("InternetGatewayDevice.ManagementServer.URL").second);
    EXPECT_FALSE(rows.at("InternetGatewayDevice.ManagementServer.ParameterKey").second);
}

// One parameter asked for by its full name is the one row printed.
TEST_F(CliFieldDevices, OneParameterByItsFullName) {
    startSimAndDevice();
    const std::string name = "InternetGatewayDevice.DeviceInfo.SoftwareVersion";
    const auto result = cli({"get", "Gateway", name, "--format", "json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const auto rows = Rows(result.out);
    // Asking for a leaf name must not widen into its branch, so exactly one row is printed.
    ASSERT_EQ(rows.size(), 1u) << result.out;
    // The printed value must equal the value the simulator holds for that name.
    EXPECT_EQ(rows.at(name).first, *sim_->parameterValue(name));
}

// A transfer the device completes in a later session, after a delay: the run
// waits for it and reports it.
TEST_F(CliFieldDevices, TransferCompletedInALaterSession) {
    ScriptedAcs files;
    ASSERT_TRUE(files.start());
    // Serves a 1000-byte firmware file from a separate scripted server, so the download has a real
    // file to fetch.
    files.serveFile("/fw.bin", std::string(1000, 'f'));
    SimOptions options = simOptions();
    // The TransferComplete is held back one second. It therefore arrives in a new session, which
    // is why at least two finished sessions are expected.
    options.transferCompleteDelaySeconds = 1;
    startSimAndDevice(options);
    const auto result = cli({"download", "Gateway", files.url("/fw.bin"), "--format", "json"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("InternetGatewayDevice.TransferComplete.CompleteTime"),
              std::string::npos);
    EXPECT_GE(sim_->sessionsFinished(), 2u);
}

// The replies of a read this large pass the 32 MiB any peer may send; the
// device, once served, may send more, and the read completes.
TEST_F(CliFieldDevices, AReadOfThreeHundredThousandParametersCompletes) {
    SimOptions options = simOptions();
    // Generates 300000 extra parameters so the replies exceed the per-peer size limit.
    options.generate = 300000;
    startSimAndDevice(options);
    const auto result = cli({"get", "Gateway", "InternetGatewayDevice.", "--format", "csv"});
    ASSERT_EQ(result.code, 0) << result.err;
    // One line per parameter would already give 300000 lines. The strict "greater than" requires
    // at least one line beyond that.
    EXPECT_GT(std::count(result.out.begin(), result.out.end(), '\n'), 300000);
    // No refused request in the log shows the size limit was lifted for the device rather than
    // hit.
    EXPECT_EQ(operationLog().find("Refused a request"), std::string::npos);
}

// A device that reads only full names gives, read by names, exactly the rows
// a device that reads branches gives read by the branch.
TEST_F(CliFieldDevices, ReadByNamesOfALargeModelEqualsTheBranchRead) {
    SimOptions options = simOptions();
    options.generate = 10000;
    startSimAndDevice(options);
    const auto byBranch = cli({"get", "Gateway", "InternetGatewayDevice.", "--format", "json"});
    ASSERT_EQ(byBranch.code, 0) << byBranch.err;
    // The second simulator is started with valuesByNameOnly and gets a new connection request
    // port, so the stored profile is pointed at that port before the second read.
    sim_->stop();
    options.valuesByNameOnly = true;
    startSim(options);
    ASSERT_EQ(run({"device", "set", "Gateway", "--cpe-port",
                   std::to_string(sim_->connectionRequestPort())})
                  .code,
              0);
    const auto byName =
        cli({"get", "Gateway", "InternetGatewayDevice.", "--format", "json", "--values-by-name"});
    ASSERT_EQ(byName.code, 0) << byName.err;
    // The second simulator listens on a port of its own; nothing else differs.
    const std::string url = "InternetGatewayDevice.ManagementServer.ConnectionRequestURL";
    auto rows = Rows(byBranch.out);
    auto named = Rows(byName.out);
    // erase returns how many keys it removed, so 2 means each result held the URL exactly once. It
    // is removed because it embeds each simulator's own port.
    EXPECT_EQ(rows.erase(url) + named.erase(url), 2u);
    // More than 10000 rows shows the generated parameters came back in addition to the base model.
    EXPECT_GT(rows.size(), 10000u);
    EXPECT_EQ(named.size(), rows.size());
    // Both maps are sorted by name, so a pairwise walk compares name, value and writable mark row
    // by row. Only the first difference is reported.
    const auto differ = std::mismatch(rows.begin(), rows.end(), named.begin(), named.end());
    if (differ.first != rows.end()) {
        ADD_FAILURE() << "first difference at " << differ.first->first << " = "
                      << differ.first->second.first;
    }
    // The by-name read must not have needed any fault-and-retry to get there.
    EXPECT_EQ(operationLog().find("Fault"), std::string::npos);
}

// A session that stops for want of an answer still prints what came, and
// says it is incomplete; the log names the time limit, not the user.
TEST_F(CliFieldDevices, TimeoutPrintsTheRowsReceivedSoFar) {
    // The profile points at a free port where nothing listens. With --listen-only the CLI waits
    // for the scripted device to open the session itself.
    addDevice(FreeLoopbackPort());
    std::thread device([&] {
        ScriptedDevice cpe("http://127.0.0.1:" + std::to_string(acsPort_) + "/acs");
        WireReply reply;
        // Keeps posting the Inform until the CLI's ACS port accepts it. If it never does, the
        // thread gives up and the assertions below fail.
        if (!WaitFor([&] {
                reply = cpe.post(CpeEnvelope("1", "<cwmp:Inform></cwmp:Inform>"));
                return !reply.failed;
            })) {
            return;
        }
        // The empty post ends the device's side of the exchange and lets the ACS send its request.
        cpe.post("");
        // Answers the name read with a single parameter and then goes silent, so the two-second
        // limit stops the session with one row already received.
        cpe.post(CpeEnvelope("acs:GetNames",
                             "<cwmp:GetParameterNamesResponse><ParameterList><ParameterInfoStruct>"
                             "<Name>InternetGatewayDevice.DeviceInfo.Uptime</Name><Writable>0"
                             "</Writable></ParameterInfoStruct></ParameterList>"
                             "</cwmp:GetParameterNamesResponse>"));
    });
    const auto result =
        cli({"get", "Gateway", kDeviceInfo, "--listen-only", "--timeout", "2", "--format", "csv"});
    // Joined only after cli() returns, since the device thread's posts are what the CLI is waiting
    // on.
    device.join();
    // A stopped session has its own exit code, different from kExitFault.
    EXPECT_EQ(result.code, cli::kExitStopped);
    EXPECT_NE(result.out.find("InternetGatewayDevice.DeviceInfo.Uptime,"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.err,
              "The results are incomplete: the session did not finish.\n"
              "Error: No answer within 2 seconds; the session was stopped.\n");
    EXPECT_NE(operationLog().find("Session stopped: no answer within 2 seconds"),
              std::string::npos);
}

// A device that keeps presenting a wrong ACS password fails on it, not on
// the time limit.
TEST_F(CliFieldDevices, WrongAcsPasswordIsAFault) {
    SimOptions options = simOptions();
    options.acsUsername = "acs";
    options.acsPassword = "wrong";
    // The device will present "wrong" while the profile below expects "right". The timeout of 3
    // seconds checks that the mismatch ends the run as a fault before the time limit would.
    startSim(options);
    addDevice(sim_->connectionRequestPort());
    ASSERT_EQ(
        run({"device", "set", "Gateway", "--acs-username", "acs", "--acs-password", "right"}).code,
        0);
    const auto result = cli({"get", "Gateway", kDeviceInfo, "--timeout", "3"});
    EXPECT_EQ(result.code, cli::kExitFault) << result.err;
    EXPECT_EQ(result.err, "Fault: Authorization failed.\n");
}

// The device's own connection request URL is kept, and the stored address
// can take it over.
TEST_F(CliFieldDevices, ReportedAddressIsKeptForTheDevice) {
    startSimAndDevice();
    ASSERT_EQ(run({"device", "set", "Gateway", "--cpe-address", "localhost"}).code, 0);
    const auto result = cli({"reboot", "Gateway", "--yes"});
    ASSERT_EQ(result.code, 0) << result.err;
    // The success is the answer on standard output; the note goes beside it.
    EXPECT_EQ(result.out, "Success: Reboot performed.\n");
    const std::string reported =
        "http://127.0.0.1:" + std::to_string(sim_->connectionRequestPort()) + "/";
    EXPECT_EQ(result.err, "The device reports its connection request address as " + reported +
                              "; the stored one is http://localhost:" +
                              std::to_string(sim_->connectionRequestPort()) + ".\n");
    // Reads the saved profile back through a new store on the default settings path, to show the
    // reported URL was actually saved and not just printed.
    SettingsRegistry registry(SettingsRegistry::defaultPath());
    EXPECT_EQ(
        DeviceProfileStore(registry).readDeviceProfile("Gateway").ReportedConnectionRequestURL,
        reported);
}

}  // namespace
}  // namespace halyard::test
