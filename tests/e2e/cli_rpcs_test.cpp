// The object, attribute, method, several-values, schedule and traceroute
// commands against the simulated gateway: what the operator reads and what
// the device ends up holding.
#include <map>
#include <nlohmann/json.hpp>

#include "../support/WaitFor.h"
#include "CliSimFixture.h"
#include "cli/ExitCodes.h"

namespace halyard::test {
namespace {

// Runs the command-line tool's object, attribute, method-list, multi-value set, schedule-inform
// and traceroute commands through the CliSim fixture against a simulated gateway, and checks both
// what is printed and what the simulator then holds. Each test calls startSimAndDevice first, runs
// commands with cli(...), which returns the exit code, stdout and stderr, and reads the device
// back through sim_->parameterValue or the operation log. The path constants share the
// WANIPConnection prefix, so the port-mapping table and its PortMappingNumberOfEntries counter are
// reached from one place. RowsByName turns JSON output into rows keyed by parameter name, so
// checks do not depend on row order.
const std::string kConnection =
    "InternetGatewayDevice.WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.";
// Ends with ".", which is the object-path form add-object requires; instances are addressed by
// appending a number and ".", such as kPortMapping + "1.".
const std::string kPortMapping = kConnection + "PortMapping.";
const std::string kInterval = "InternetGatewayDevice.ManagementServer.PeriodicInformInterval";
const std::string kCode = "InternetGatewayDevice.DeviceInfo.ProvisioningCode";

// Parses a JSON array of row objects and keys each row by its "name" field. If two rows share a
// name, the later one wins. Input that is not valid JSON makes nlohmann::json::parse throw, which
// fails the calling test.
std::map<std::string, nlohmann::json> RowsByName(const std::string& json) {
    std::map<std::string, nlohmann::json> rows;
    for (const auto& row : nlohmann::json::parse(json)) rows[row["name"]] = row;
    return rows;
}

// An empty subclass, so these tests get their own suite name while using every CliSim helper.
class CliRpcs : public CliSim {};

TEST_F(CliRpcs, AddObjectPrintsTheInstanceAndDeleteObjectRemovesIt) {
    startSimAndDevice();
    // The new instance number goes alone on stdout and the success sentence goes on stderr, so a
    // script can capture the number directly.
    const auto first = cli({"add-object", "Gateway", kPortMapping});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, "1\n");
    EXPECT_EQ(first.err, "Success: Added instance 1: " + kPortMapping + "1.\n");
    // A fresh instance takes the simulator's default protocol, TCP, which shows that the object
    // really exists on the device.
    EXPECT_EQ(sim_->parameterValue(kPortMapping + "1.PortMappingProtocol"), "TCP");
    EXPECT_EQ(cli({"add-object", "Gateway", kPortMapping}).out, "2\n");
    EXPECT_EQ(sim_->parameterValue(kConnection + "PortMappingNumberOfEntries"), "2");

    // --yes answers the confirmation in advance; the test has no terminal on which to answer it.
    const auto deleted = cli({"delete-object", "Gateway", kPortMapping + "1.", "--yes"});
    ASSERT_EQ(deleted.code, 0) << deleted.err;
    // Unlike add-object, delete-object prints its success sentence on stdout, because it has no
    // value to return.
    EXPECT_EQ(deleted.out, "Success: Deleted instance " + kPortMapping + "1.\n");
    // An empty result from parameterValue means the parameter no longer exists on the device.
    EXPECT_FALSE(sim_->parameterValue(kPortMapping + "1.PortMappingProtocol"));
    EXPECT_TRUE(sim_->parameterValue(kPortMapping + "2.PortMappingProtocol"));
    // Two adds and one delete: the counter goes from 2 back to 1.
    EXPECT_EQ(sim_->parameterValue(kConnection + "PortMappingNumberOfEntries"), "1");
    // The next instance takes a new number, as devices keep them unique.
    EXPECT_EQ(cli({"add-object", "Gateway", kPortMapping}).out, "3\n");
}

// Device faults exit with kExitFault and the fault text and code. Paths of the wrong shape exit
// with kExitUsage before any request is sent. In every case stdout stays empty.
TEST_F(CliRpcs, ObjectCommandsRefuseWhatTheyCannotDo) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    // Name. is a parameter rather than a table, so it gives 9005; the connection object itself is
    // not a multi-instance table, so it gives 9003; and instance 7 was never created, so it gives
    // 9005.
    const std::vector<Case> cases = {
        {{"add-object", "Gateway", kConnection + "Name."},
         cli::kExitFault,
         "Fault: Invalid parameter name (9005)\n"},
        {{"add-object", "Gateway", kConnection},
         cli::kExitFault,
         "Fault: Invalid arguments (9003)\n"},
        {{"delete-object", "Gateway", kPortMapping + "7.", "--yes"},
         cli::kExitFault,
         "Fault: Invalid parameter name (9005)\n"},
        // Shapes no device could take are refused before anything is sent.
        {{"add-object", "Gateway", kPortMapping + "PortMappingProtocol"},
         cli::kExitUsage,
         "Error: " + kPortMapping +
             "PortMappingProtocol is not an object path (it ends with "
             "\".\").\n"},
        {{"delete-object", "Gateway", kPortMapping, "--yes"},
         cli::kExitUsage,
         "Error: " + kPortMapping +
             " is not an instance path (it ends with a number and \".\", "
             "e.g. ...PortMapping.3.).\n"},
    };
    startSimAndDevice();
    for (const Case& c : cases) {
        // Labels a failing case with its command and its path argument, args[2].
        SCOPED_TRACE(c.args[0] + " " + c.args[2]);
        const auto result = cli(c.args);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(CliRpcs, SetAttributesThenGetAttributesShowsThem) {
    startSimAndDevice();
    // Sets both attributes in one call: notification active, and an access list naming Subscriber.
    const auto set = cli({"set-attributes", "Gateway", kCode, "--notification", "active",
                          "--access-list", "Subscriber"});
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.out, "Success: Parameter attributes changed.\n");

    // Reads the whole DeviceInfo object, so rows for parameters that were not touched show the
    // defaults.
    const auto json =
        cli({"get-attributes", "Gateway", "InternetGatewayDevice.DeviceInfo.", "--format", "json"});
    ASSERT_EQ(json.code, 0) << json.err;
    const auto rows = RowsByName(json.out);
    EXPECT_EQ(rows.at(kCode),
              (nlohmann::json{
                  {"name", kCode}, {"notification", "active"}, {"accessList", "Subscriber"}}));
    // An untouched parameter reports notification "off" and an empty access list.
    const std::string other = "InternetGatewayDevice.DeviceInfo.Manufacturer";
    EXPECT_EQ(rows.at(other)["notification"], "off");
    EXPECT_EQ(rows.at(other)["accessList"], "");
    // Only parameters get rows; the object path that was asked for does not appear as a row of its
    // own.
    EXPECT_FALSE(rows.count("InternetGatewayDevice.DeviceInfo."));

    const auto csv = cli({"get-attributes", "Gateway", kCode, "--format", "csv"});
    // CSV has a fixed header and ends every line with CRLF.
    EXPECT_EQ(csv.out, "Name,Notification,AccessList\r\n" + kCode + ",active,Subscriber\r\n");
    // Switching it off again, leaving the access list.
    ASSERT_EQ(cli({"set-attributes", "Gateway", kCode, "--notification", "off"}).code, 0);
    // Passing only --notification changed that attribute alone; the access list set earlier is
    // still Subscriber.
    EXPECT_EQ(cli({"get-attributes", "Gateway", kCode, "--format", "tsv"}).out,
              "Name\tNotification\tAccessList\r\n" + kCode + "\toff\tSubscriber\r\n");
    // With neither --notification nor --access-list there is nothing to change, so this is a usage
    // error.
    EXPECT_EQ(cli({"set-attributes", "Gateway", kCode}).code, cli::kExitUsage);
}

TEST_F(CliRpcs, RpcMethodsListsTheDevicesMethods) {
    startSimAndDevice();
    const auto result = cli({"rpc-methods", "Gateway", "--format", "csv"});
    ASSERT_EQ(result.code, 0) << result.err;
    // rfind(prefix, 0) == 0 checks for a prefix: the list starts with the header and then
    // GetRPCMethods and GetParameterNames, in that order.
    EXPECT_EQ(result.out.rfind("Name\r\nGetRPCMethods\r\nGetParameterNames\r\n", 0), 0u)
        << result.out;
    for (const char* method : {"AddObject", "DeleteObject", "GetParameterAttributes",
                               "SetParameterAttributes", "ScheduleInform"}) {
        // Each method is searched for as a whole line between CRLFs, so a name that only appears
        // inside a longer name does not count.
        EXPECT_NE(result.out.find(std::string("\r\n") + method + "\r\n"), std::string::npos)
            << method;
    }
}

TEST_F(CliRpcs, SeveralValuesAreSetTogether) {
    startSimAndDevice();
    // Uses the name=value[:type] form. "600:unsignedInt" is sent as xsd:unsignedInt,
    // "b:xsd:string" becomes the value b, and the URL keeps all its colons because no type suffix
    // follows them.
    const auto result =
        cli({"set", "Gateway", kInterval + "=600:unsignedInt", kCode + "=http://a:8080/",
             "InternetGatewayDevice.Time.NTPServer2=b:xsd:string"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "Success: 3 parameter values changed.\n");
    EXPECT_EQ(sim_->parameterValue(kInterval), "600");
    EXPECT_EQ(sim_->parameterValue(kCode), "http://a:8080/");
    EXPECT_EQ(sim_->parameterValue("InternetGatewayDevice.Time.NTPServer2"), "b");
    const std::string log = operationLog();
    // All three values travel in one SetParameterValues request, whose array holds three structs.
    EXPECT_NE(log.find("cwmp:ParameterValueStruct[3]"), std::string::npos);
    EXPECT_NE(log.find("<Value xsi:type=\"xsd:unsignedInt\">600</Value>"), std::string::npos);
    // The old form still sends one value.
    ASSERT_EQ(cli({"set", "Gateway", kInterval, "900", "--type", "xsd:unsignedInt"}).code, 0);
    EXPECT_EQ(sim_->parameterValue(kInterval), "900");
}

TEST_F(CliRpcs, ARefusedValueLeavesEveryValueAsItWas) {
    startSimAndDevice();
    // Two of the four values are bad: Manufacturer is read-only and "maybe" is not a boolean. The
    // device turns the whole request down.
    const auto result = cli({"set", "Gateway", kInterval + "=600:unsignedInt", kCode + "=new",
                             "InternetGatewayDevice.DeviceInfo.Manufacturer=Other",
                             "InternetGatewayDevice.Time.Enable=maybe:boolean"});
    EXPECT_EQ(result.code, cli::kExitFault);
    // The fault text lists each refused parameter with its own fault code, separated by "; ",
    // after the overall 9003.
    EXPECT_EQ(result.err,
              "Fault: Invalid arguments (9003). Refused: "
              "InternetGatewayDevice.DeviceInfo.Manufacturer: Attempt to set a non-writable "
              "parameter (9008); InternetGatewayDevice.Time.Enable: Invalid parameter value "
              "(9007)\n");
    // The valid values were not applied either: the interval keeps its default of 3600 and the
    // code stays empty.
    EXPECT_EQ(sim_->parameterValue(kInterval), "3600");
    EXPECT_EQ(sim_->parameterValue(kCode), "");
}

TEST_F(CliRpcs, SetArgumentsThatAreNeitherForm) {
    startSimAndDevice();
    // Five bad shapes: a name alone, a name with two values, name=value followed by a loose word,
    // the same name twice, and an empty name.
    for (const std::vector<std::string>& words : {std::vector<std::string>{kCode},
                                                  {kCode, "a", "b"},
                                                  {kCode + "=a", "loose"},
                                                  {kCode + "=a", kCode + "=b"},
                                                  {"=a"}}) {
        std::vector<std::string> args = {"set", "Gateway"};
        args.insert(args.end(), words.begin(), words.end());
        const auto result = cli(args);
        // Streaming words.size() identifies which case failed.
        EXPECT_EQ(result.code, cli::kExitUsage) << words.size();
        EXPECT_EQ(result.err.rfind("Error: ", 0), 0u) << result.err;
    }
    // None of these shapes sent a request; the operation log holds no SetParameterValues.
    EXPECT_EQ(operationLog().find("SetParameterValues"), std::string::npos);
}

TEST_F(CliRpcs, ScheduleInformBringsTheDeviceBack) {
    startSimAndDevice();
    // Counting from here covers this command's own session and the scheduled one, so "before + 1"
    // is exceeded only once both have finished.
    const std::size_t before = sim_->sessionsFinished();
    const auto result = cli({"schedule-inform", "Gateway", "1"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "Success: The device will inform in 1 second.\n");
    // The one-second delay reached the device as DelaySeconds.
    EXPECT_NE(operationLog().find("<DelaySeconds>1</DelaySeconds>"), std::string::npos);
    // No ACS listens any more: the scheduled session fails, but its Inform was tried.
    ASSERT_TRUE(
        WaitFor([&] { return sim_->sessionsFinished() > before + 1; }, std::chrono::seconds(10)));
    const auto events = sim_->lastSessionEvents();
    // The scheduled session's Inform carries exactly two events: "3 SCHEDULED" first, then "M
    // ScheduleInform".
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, "3 SCHEDULED");
    EXPECT_EQ(events[1].code, "M ScheduleInform");
}

TEST_F(CliRpcs, TraceRouteGivesTheHopsAsRows) {
    startSimAndDevice();
    // --try-timeout is each try's, in ms; --timeout the session's, in seconds.
    const auto result = cli({"traceroute", "Gateway", "192.0.2.9", "--tries", "2", "--max-hops",
                             "10", "--try-timeout", "2500", "--timeout", "60", "--format", "json"});
    ASSERT_EQ(result.code, 0) << result.err;
    // The output is one row per result parameter, keyed by its full name.
    const auto rows = RowsByName(result.out);
    const std::string base = "InternetGatewayDevice.TraceRouteDiagnostics.";
    EXPECT_EQ(rows.at(base + "DiagnosticsState")["value"], "Complete");
    // Values arrive as JSON strings, so the hop count goes through std::stoi.
    const int hops =
        std::stoi(rows.at(base + "RouteHopsNumberOfEntries")["value"].get<std::string>());
    // The simulated route has at least three hops, so the loop below checks several of them.
    ASSERT_GE(hops, 3);
    for (int hop = 1; hop <= hops; ++hop) {
        const std::string prefix = base + "RouteHops." + std::to_string(hop) + ".";
        EXPECT_TRUE(rows.count(prefix + "HopHostAddress")) << hop;
        // Two tries: two times.
        const std::string times = rows.at(prefix + "HopRTTimes")["value"];
        // One comma means two round-trip times, one for each of the two tries asked for with
        // --tries.
        EXPECT_EQ(std::count(times.begin(), times.end(), ','), 1) << hop << ": " << times;
    }
    // The last hop is the target address itself.
    EXPECT_EQ(rows.at(base + "RouteHops." + std::to_string(hops) + ".HopHostAddress")["value"],
              "192.0.2.9");
    EXPECT_FALSE(rows.count(base + "Host"));  // the settings are no result
    // The settings reached the device: --tries became NumberOfTries and --try-timeout, in
    // milliseconds, became Timeout.
    EXPECT_EQ(sim_->parameterValue(base + "NumberOfTries"), "2");
    EXPECT_EQ(sim_->parameterValue(base + "Timeout"), "2500");
    EXPECT_NE(operationLog().find("Sending ACS Get TraceRoute Parameters request"),
              std::string::npos);
}

// A host name that cannot be resolved is a finished diagnostic, not a failed command: the exit
// code is 0 and the error shows up as the DiagnosticsState row.
TEST_F(CliRpcs, TraceRouteToAnUnknownHostSaysSo) {
    startSimAndDevice();
    const auto result = cli({"traceroute", "Gateway", "no_such host", "--format", "csv"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("InternetGatewayDevice.TraceRouteDiagnostics.DiagnosticsState,"
                              "Error_CannotResolveHostName\r\n"),
              std::string::npos)
        << result.out;
    // A --max-hops of 65 is outside the accepted range and is refused as a usage error.
    EXPECT_EQ(cli({"traceroute", "Gateway", "h", "--max-hops", "65"}).code, cli::kExitUsage);
}

}  // namespace
}  // namespace halyard::test
