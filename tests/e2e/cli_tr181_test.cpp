// halyard-cli against the simulated TR-181 gateway (--model tr181): the
// statistics views, the ping, the traceroute, a set read back and the object,
// attribute and method RPCs in the Device. data model, and the same views and
// traceroute against the TR-098 gateway unchanged.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "CliSimFixture.h"
#include "ScriptedAcs.h"
#include "cli/ExitCodes.h"
#include "sim/RpcHandler.h"

namespace halyard::test {
namespace {

// "P.a", "P.b" for a prefix and the names below it.
std::vector<std::string> Names(const std::string& prefix, std::vector<std::string> tails) {
    // Names takes the tails by value and rewrites each one in place, so the caller's list is left
    // alone. For example, Names("P.", {"a", "b"}) returns {"P.a", "P.b"} in the same order.
    for (auto& tail : tails) tail = prefix + tail;
    return tails;
}

// Join concatenates the lists in the order given. The view and ping checks compare row names with
// EXPECT_EQ, so the expected order must match the order in which halyard-cli prints its rows.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// RowNames parses the CLI's JSON output as an array of row objects and keeps each row's "name"
// field in output order. Output that is not JSON makes parse throw, which fails the test.
std::vector<std::string> RowNames(const std::string& json) {
    std::vector<std::string> names;
    for (const auto& row : nlohmann::json::parse(json)) names.push_back(row["name"]);
    return names;
}

// CliTr181 adds two things to the CliSim fixture: options that start the simulator on the TR-181
// model, and a lookup of one value in JSON rows.
class CliTr181 : public CliSim {
  protected:
    // Starts from the fixture's own simOptions, so every other simulator setting stays as in the
    // TR-098 tests and only the model differs.
    SimOptions tr181Options() const {
        SimOptions options = simOptions();
        options.model = "tr181";
        return options;
    }
    // value returns the value of the first row whose name matches. It returns "(no row)" when
    // nothing matches, so a missing row fails an equality check and the failure message shows that
    // text.
    std::string value(const std::string& json, const std::string& name) {
        for (const auto& row : nlohmann::json::parse(json)) {
            if (row["name"] == name) return row["value"];
        }
        return "(no row)";
    }
};

// ViewCase holds one expected stats view: the data model it runs on, the view name given to the
// CLI, and the full row names in their expected order.
struct ViewCase {
    const char* model;
    const char* view;
    std::vector<std::string> names;
};

// The table is static and built on the first call, so lan, wan, counters and withCounters are only
// read while it is built. Later calls return the same table.
const std::vector<ViewCase>& ViewCases() {
    const std::string lan = "InternetGatewayDevice.LANDevice.1.";
    const std::string wan = "InternetGatewayDevice.WANDevice.1.";
    const std::vector<std::string> counters = {"Stats.BytesSent", "Stats.BytesReceived",
                                               "Stats.PacketsSent", "Stats.PacketsReceived"};
    // withCounters appends the four Stats counters after the given leading fields, then prefixes
    // every name. For example, ("Device.Ethernet.Interface.1.", {"Status"}) gives Status followed
    // by Stats.BytesSent, Stats.BytesReceived, Stats.PacketsSent and Stats.PacketsReceived, five
    // names in all.
    const auto withCounters = [&](const std::string& prefix, std::vector<std::string> first) {
        for (const auto& counter : counters) first.push_back(counter);
        return Names(prefix, first);
    };
    static const std::vector<ViewCase> cases = {
        {"tr181", "hosts",
         Join({Names("Device.Hosts.Host.1.",
                     {"PhysAddress", "IPAddress", "HostName", "IPv4Address.1.IPAddress"}),
               Names("Device.Hosts.Host.2.",
                     {"PhysAddress", "IPAddress", "HostName", "IPv4Address.1.IPAddress"}),
               Names("Device.Hosts.Host.3.",
                     {"PhysAddress", "IPAddress", "HostName", "IPv4Address.1.IPAddress"})})},
        {"tr181", "ethernet",
         Join({withCounters("Device.Ethernet.Interface.1.", {"Status"}),
               withCounters("Device.Ethernet.Interface.2.", {"Status"})})},
        {"tr181", "wlan",
         Join({withCounters("Device.WiFi.SSID.1.", {"Status", "SSID"}),
               withCounters("Device.WiFi.SSID.2.", {"Status", "SSID"}),
               {"Device.WiFi.AccessPoint.1.AssociatedDevice.1.MACAddress",
                "Device.WiFi.AccessPoint.2.AssociatedDevice.1.MACAddress"}})},
        {"tr181", "wan",
         Join({withCounters("Device.IP.Interface.1.", {"Status", "Name"}),
               withCounters("Device.IP.Interface.2.", {"Status", "Name"}),
               withCounters("Device.IP.Interface.3.", {"Status", "Name"})})},
        {"tr181", "dsl",
         Join({Names("Device.DSL.Line.1.",
                     {"Status", "Upstream", "LinkStatus", "StandardUsed", "LineEncoding",
                      "UpstreamMaxBitRate", "DownstreamMaxBitRate", "UpstreamNoiseMargin",
                      "DownstreamNoiseMargin", "UpstreamAttenuation", "DownstreamAttenuation",
                      "UpstreamPower", "DownstreamPower", "Stats.Total.ErroredSecs",
                      "Stats.Total.SeverelyErroredSecs"}),
               Names("Device.DSL.Channel.1.", {"UpstreamCurrRate", "DownstreamCurrRate"})})},
        // The TR-098 gateway: the views as they always were.
        {"tr098", "hosts",
         Join({Names(lan + "Hosts.Host.1.", {"IPAddress", "MACAddress", "HostName"}),
               Names(lan + "Hosts.Host.2.", {"IPAddress", "MACAddress", "HostName"}),
               Names(lan + "Hosts.Host.3.", {"IPAddress", "MACAddress", "HostName"})})},
        {"tr098", "ethernet", withCounters(lan + "LANEthernetInterfaceConfig.1.", {"Status"})},
        {"tr098", "wlan",
         Names(lan + "WLANConfiguration.1.",
               {"TotalBytesSent", "TotalBytesReceived", "TotalPacketsSent", "TotalPacketsReceived",
                "TotalAssociations", "AssociatedDevice.1.AssociatedDeviceMACAddress"})},
        {"tr098", "wan",
         Names(wan + "WANCommonInterfaceConfig.",
               {"WANAccessType", "PhysicalLinkStatus", "WANAccessProvider", "TotalBytesSent",
                "TotalBytesReceived", "TotalPacketsSent", "TotalPacketsReceived"})},
        {"tr098", "dsl",
         Names(wan + "WANDSLInterfaceConfig.",
               {"Status", "ModulationType", "LineEncoding", "UpstreamCurrRate",
                "DownstreamCurrRate", "UpstreamMaxRate", "DownstreamMaxRate", "UpstreamNoiseMargin",
                "DownstreamNoiseMargin", "UpstreamAttenuation", "DownstreamAttenuation",
                "UpstreamPower", "DownstreamPower"})},
    };
    return cases;
}

// Each model gets its own simulator and device. The loop runs every view case of that model
// against it, then tears the simulator down before the next model starts.
TEST_F(CliTr181, EachViewKeepsExactlyItsNamesInEitherDataModel) {
    for (const char* model : {"tr181", "tr098"}) {
        SimOptions options = simOptions();
        options.model = model;
        startSimAndDevice(options);
        for (const ViewCase& c : ViewCases()) {
            // Cases of the other model are skipped, because the running simulator serves only one
            // data model.
            if (std::string(c.model) != model) continue;
            auto result = cli({"stats", "Gateway", c.view, "--format", "json"});
            ASSERT_EQ(result.code, 0) << c.model << " " << c.view << ": " << result.err;
            EXPECT_EQ(RowNames(result.out), c.names) << c.model << " " << c.view;
        }
        // sim_ is stopped and reset so that the next startSimAndDevice call builds a fresh
        // simulator on the next model.
        sim_->stop();
        sim_.reset();
    }
}

TEST_F(CliTr181, PingRunsOnTheTr181ObjectAndShowsFiveResults) {
    startSimAndDevice(tr181Options());
    // Three repetitions are asked for, which is why SuccessCount is expected to read 3 below.
    auto result = cli({"ping", "Gateway", "192.0.2.10", "--repetitions", "3", "--format", "json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const std::string base = "Device.IP.Diagnostics.IPPing.";
    EXPECT_EQ(RowNames(result.out),
              Names(base, {"SuccessCount", "FailureCount", "AverageResponseTime",
                           "MinimumResponseTime", "MaximumResponseTime"}));
    // The ping rows come back with exactly five names under the TR-181 IPPing object, and the
    // success count equals the repetitions sent.
    EXPECT_EQ(value(result.out, base + "SuccessCount"), "3");
    // Host and DiagnosticsState are read from the simulator itself, which shows the CLI wrote the
    // target and that the diagnostic ran to Complete on the device.
    EXPECT_EQ(sim_->parameterValue(base + "Host"), "192.0.2.10");
    EXPECT_EQ(sim_->parameterValue(base + "DiagnosticsState"), "Complete");
    // The device reports the finished diagnostic with an Inform carrying the "8 DIAGNOSTICS
    // COMPLETE" event, which the operation log records.
    EXPECT_NE(operationLog().find("8 DIAGNOSTICS COMPLETE"), std::string::npos);
    // No TR-098 name may appear anywhere in the log, so the whole ping was carried out with
    // Device. names.
    EXPECT_EQ(operationLog().find("InternetGatewayDevice."), std::string::npos);
}

// The same traceroute command on either gateway: the hops as rows under the
// model's own object, with the model's own hop names, one time per try.
TEST_F(CliTr181, TraceRouteGivesTheHopsUnderEitherModelsObject) {
    // The hop fields are listed in a fixed order: host, address, error code, times. The loop below
    // reads them by index, with [1] the address, [2] the error code and [3] the round-trip times.
    const struct {
        const char* model;
        std::string base;
        std::vector<std::string> hopFields;  // host, address, error code, times
    } cases[] = {
        {"tr181",
         "Device.IP.Diagnostics.TraceRoute.",
         {"Host", "HostAddress", "ErrorCode", "RTTimes"}},
        {"tr098",
         "InternetGatewayDevice.TraceRouteDiagnostics.",
         {"HopHost", "HopHostAddress", "HopErrorCode", "HopRTTimes"}},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the model name to every failure inside this iteration.
        SCOPED_TRACE(c.model);
        SimOptions options = simOptions();
        options.model = c.model;
        startSimAndDevice(options);
        auto result = cli({"traceroute", "Gateway", "192.0.2.9", "--tries", "2", "--max-hops", "10",
                           "--format", "json"});
        ASSERT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(value(result.out, c.base + "DiagnosticsState"), "Complete");
        // If the entry count row is missing, value returns "(no row)" and std::stoi throws, which
        // ends the test.
        const int hops = std::stoi(value(result.out, c.base + "RouteHopsNumberOfEntries"));
        ASSERT_GE(hops, 3);
        // The hop table and its instances come as object rows, as in any read.
        std::vector<std::string> expected = {c.base + "DiagnosticsState", c.base + "ResponseTime",
                                             c.base + "RouteHopsNumberOfEntries",
                                             c.base + "RouteHops."};
        // Each hop adds its instance object row plus its four field rows. For example, three hops
        // give 4 + 3 × 5 = 19 expected names.
        for (int hop = 1; hop <= hops; ++hop) {
            const std::string prefix = c.base + "RouteHops." + std::to_string(hop) + ".";
            expected.push_back(prefix);
            for (const auto& field : c.hopFields) expected.push_back(prefix + field);
            const std::string times = value(result.out, prefix + c.hopFields[3]);
            // With --tries 2 there is one time per try, so the times text holds exactly one comma,
            // as in "3,4".
            EXPECT_EQ(std::count(times.begin(), times.end(), ','), 1) << hop << ": " << times;
            EXPECT_EQ(value(result.out, prefix + c.hopFields[2]), "0") << hop;
        }
        auto names = RowNames(result.out);
        // Both lists are sorted before comparing, so the check covers the set of rows and not the
        // order the CLI prints them in.
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        const std::string last = c.base + "RouteHops." + std::to_string(hops) + ".";
        // The highest-numbered hop is the one whose address is the traceroute target, 192.0.2.9.
        EXPECT_EQ(value(result.out, last + c.hopFields[1]), "192.0.2.9");
        // The --tries and --max-hops options must reach the device as NumberOfTries and
        // MaxHopCount.
        EXPECT_EQ(sim_->parameterValue(c.base + "NumberOfTries"), "2");
        EXPECT_EQ(sim_->parameterValue(c.base + "MaxHopCount"), "10");
        const std::string log = operationLog();
        EXPECT_NE(log.find("8 DIAGNOSTICS COMPLETE"), std::string::npos);
        // other is the root of the data model not under test. No parameter name in the SOAP log
        // may start with it.
        const std::string other =
            std::string(c.model) == "tr181" ? "InternetGatewayDevice." : "Device.";
        EXPECT_EQ(log.find("<Name>" + other), std::string::npos);
        // Teardown happens inside the loop so that the second case starts its own simulator on the
        // other model.
        sim_->stop();
        sim_.reset();
    }
}

// Forcing TR-098 on the TR-181 gateway sends the TR-098 traceroute, which it
// refuses name by name.
TEST_F(CliTr181, TraceRouteFollowsTheForcedDataModel) {
    startSimAndDevice(tr181Options());
    auto forced = cli({"traceroute", "Gateway", "192.0.2.9", "--data-model", "tr098"});
    // The forced TR-098 traceroute ends with the fault exit code, and the fault names the refused
    // TR-098 parameter with fault code 9005.
    EXPECT_EQ(forced.code, cli::kExitFault);
    EXPECT_NE(forced.err.find("Refused: InternetGatewayDevice.TraceRouteDiagnostics."
                              "DiagnosticsState: Invalid parameter name (9005)"),
              std::string::npos)
        << forced.err;
    // DiagnosticsState still reads "None", so the refused request left the TR-181 diagnostic
    // untouched.
    EXPECT_EQ(sim_->parameterValue("Device.IP.Diagnostics.TraceRoute.DiagnosticsState"), "None");
}

TEST_F(CliTr181, AddObjectOnTheNatPortMappingTableAndDeleteIt) {
    startSimAndDevice(tr181Options());
    const std::string table = "Device.NAT.PortMapping.";
    // The port mapping table starts empty, so the first added instance is expected to be number 1.
    EXPECT_EQ(sim_->parameterValue("Device.NAT.PortMappingNumberOfEntries"), "0");
    const auto added = cli({"add-object", "Gateway", table});
    ASSERT_EQ(added.code, 0) << added.err;
    // Standard output carries only the new instance number; the readable success message goes to
    // standard error.
    EXPECT_EQ(added.out, "1\n");
    EXPECT_EQ(added.err, "Success: Added instance 1: " + table + "1.\n");
    EXPECT_EQ(sim_->parameterValue("Device.NAT.PortMappingNumberOfEntries"), "1");
    EXPECT_EQ(sim_->parameterValue("Device.ManagementServer.ParameterKey"), "null");

    // The new instance, read back with the values it starts with.
    const auto read = cli({"get", "Gateway", table + "1.", "--format", "json"});
    ASSERT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(
        RowNames(read.out),
        Names(table + "1.", {"Enable", "Status", "Alias", "Interface", "AllInterfaces",
                             "LeaseDuration", "RemoteHost", "ExternalPort", "ExternalPortEndRange",
                             "InternalPort", "Protocol", "InternalClient", "Description"}));
    // A fresh instance starts disabled, with Status "Disabled" and Protocol "TCP".
    EXPECT_EQ(value(read.out, table + "1.Enable"), "0");
    EXPECT_EQ(value(read.out, table + "1.Status"), "Disabled");
    EXPECT_EQ(value(read.out, table + "1.Protocol"), "TCP");
    // The first assignment carries an explicit type after the colon; the second gives none.
    ASSERT_EQ(cli({"set", "Gateway", table + "1.ExternalPort=8080:unsignedInt",
                   table + "1.InternalClient=192.168.1.101"})
                  .code,
              0);
    EXPECT_EQ(sim_->parameterValue(table + "1.ExternalPort"), "8080");
    // A second add yields instance 2 while instance 1 still exists.
    EXPECT_EQ(cli({"add-object", "Gateway", table}).out, "2\n");

    const auto deleted = cli({"delete-object", "Gateway", table + "1.", "--yes"});
    ASSERT_EQ(deleted.code, 0) << deleted.err;
    EXPECT_EQ(deleted.out, "Success: Deleted instance " + table + "1.\n");
    // parameterValue tests false once the name no longer exists. Deleting instance 1 removes its
    // parameters and leaves instance 2 in place.
    EXPECT_FALSE(sim_->parameterValue(table + "1.Protocol"));
    EXPECT_TRUE(sim_->parameterValue(table + "2.Protocol"));
    // Two adds and one delete leave one entry in the table.
    EXPECT_EQ(sim_->parameterValue("Device.NAT.PortMappingNumberOfEntries"), "1");
    const auto gone = cli({"get", "Gateway", table + "1."});
    EXPECT_EQ(gone.code, cli::kExitFault);
    // Reading the deleted instance's path faults with 9005, and standard error carries only the
    // fault line.
    EXPECT_EQ(gone.err, "Fault: Invalid parameter name (9005)\n");
}

TEST_F(CliTr181, ObjectCommandsTheTr181ModelRefuses) {
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        // An object that takes no instances.
        {{"add-object", "Gateway", "Device.NAT.InterfaceSetting.1."},
         "Fault: Invalid arguments (9003)\n"},
        {{"add-object", "Gateway", "Device.NAT.PortMappingNumberOfEntries."},
         "Fault: Invalid parameter name (9005)\n"},
        {{"delete-object", "Gateway", "Device.NAT.PortMapping.1.", "--yes"},
         "Fault: Invalid parameter name (9005)\n"},
        // The TR-098 table is no part of this gateway.
        {{"add-object", "Gateway",
          "InternetGatewayDevice.WANDevice.1.WANConnectionDevice.1.WANIPConnection.1."
          "PortMapping."},
         "Fault: Invalid parameter name (9005)\n"},
    };
    startSimAndDevice(tr181Options());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[2]);
        const auto result = cli(c.args);
        EXPECT_EQ(result.code, cli::kExitFault);
        EXPECT_EQ(result.err, c.err);
        // Every refused command prints nothing on standard output.
        EXPECT_EQ(result.out, "");
    }
    // None of the refused commands left an instance behind in the port mapping table.
    EXPECT_EQ(sim_->parameterValue("Device.NAT.PortMappingNumberOfEntries"), "0");
}

TEST_F(CliTr181, AttributesAndMethodsOnTheTr181Model) {
    startSimAndDevice(tr181Options());
    const std::string code = "Device.DeviceInfo.ProvisioningCode";
    // Attributes are set on one parameter and read back as CSV with CRLF line endings, under a
    // header line.
    ASSERT_EQ(cli({"set-attributes", "Gateway", code, "--notification", "passive", "--access-list",
                   "Subscriber"})
                  .code,
              0);
    EXPECT_EQ(cli({"get-attributes", "Gateway", code, "--format", "csv"}).out,
              "Name,Notification,AccessList\r\n" + code + ",passive,Subscriber\r\n");

    const auto methods = cli({"rpc-methods", "Gateway", "--format", "csv"});
    ASSERT_EQ(methods.code, 0) << methods.err;
    std::string expected = "Name\r\n";
    // The expected list is the simulator's SupportedRpcMethods in the same order, under a single
    // "Name" header line.
    for (const auto& method : SupportedRpcMethods()) expected += method + "\r\n";
    EXPECT_EQ(methods.out, expected);
}

TEST_F(CliTr181, SetThenReadBack) {
    startSimAndDevice(tr181Options());
    const std::string name = "Device.ManagementServer.PeriodicInformInterval";
    // The value and its xsd type are passed as separate arguments here, unlike the name=value:type
    // form used earlier.
    auto set = cli({"set", "Gateway", name, "7200", "--type", "xsd:unsignedInt"});
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(sim_->parameterValue(name), "7200");
    auto read = cli({"get", "Gateway", "Device.ManagementServer.", "--format", "json"});
    ASSERT_EQ(read.code, 0) << read.err;
    // The new value is read back through a branch read of the whole ManagementServer object.
    EXPECT_EQ(value(read.out, name), "7200");
}

// A transfer's rows on the TR-181 gateway are named under Device. like every
// other built-in name; nothing of the run names the TR-098 root.
TEST_F(CliTr181, TransferRowsFollowTheTr181Root) {
    // Only the file server of ScriptedAcs is used, to serve the download and receive the upload.
    ScriptedAcs files;  // only its file server is used
    ASSERT_TRUE(files.start());
    files.serveFile("/fw.bin", std::string(2000, 'f'));
    startSimAndDevice(tr181Options());
    const auto download =
        cli({"download", "Gateway", files.url("/fw.bin"), "--file-type", "1", "--format", "json"});
    ASSERT_EQ(download.code, 0) << download.err;
    // The download reports exactly these four rows, with the FaultStruct and TransferComplete
    // names placed under the Device. root.
    EXPECT_EQ(RowNames(download.out),
              (std::vector<std::string>{
                  "Device.FaultStruct.FaultCode", "Device.FaultStruct.FaultString",
                  "Device.TransferComplete.StartTime", "Device.TransferComplete.CompleteTime"}));
    // A FaultCode of 0 means the transfer completed without a fault.
    EXPECT_EQ(value(download.out, "Device.FaultStruct.FaultCode"), "0");

    const auto upload = cli({"upload", "Gateway", files.url("/up/config.cfg"), "--file-type", "3",
                             "--instance", "1", "--format", "json"});
    ASSERT_EQ(upload.code, 0) << upload.err;
    ASSERT_FALSE(RowNames(upload.out).empty());
    for (const auto& name : RowNames(upload.out)) {
        // rfind(prefix, 0) == 0 is a prefix test: every upload row must start with "Device.".
        EXPECT_EQ(name.rfind("Device.", 0), 0u) << name;
    }
    EXPECT_EQ(operationLog().find("InternetGatewayDevice."), std::string::npos);
}

// The root is remembered for the device and shown; the setting and the
// option force a data model the device does not have, which it then refuses.
TEST_F(CliTr181, RootIsShownAndTheDataModelCanBeForced) {
    startSimAndDevice(tr181Options());
    // Before any session with the device, device show has no DataModelRoot line.
    EXPECT_EQ(run({"device", "show", "Gateway"}).out.find("DataModelRoot"), std::string::npos);
    // One stats run lets the device's root be learned and stored with the device.
    ASSERT_EQ(cli({"stats", "Gateway", "hosts"}).code, 0);
    const std::string shown = run({"device", "show", "Gateway"}).out;
    EXPECT_NE(shown.find("ValuesByName no\nDataModel    auto\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\nDataModelRoot Device.\n"), std::string::npos) << shown;

    // A one-off --data-model tr098 sends TR-098 names, which the TR-181 gateway refuses.
    auto once = cli({"stats", "Gateway", "hosts", "--data-model", "tr098"});
    EXPECT_EQ(once.code, cli::kExitFault);
    EXPECT_NE(once.err.find("Fault: Invalid parameter name (9005)"), std::string::npos) << once.err;

    // Setting the data model on the device makes TR-098 the default for every later run, so a
    // plain stats call now faults.
    ASSERT_EQ(run({"device", "set", "Gateway", "--data-model", "tr098"}).code, 0);
    EXPECT_NE(run({"device", "show", "Gateway"}).out.find("DataModel    tr098\n"),
              std::string::npos);
    EXPECT_EQ(cli({"stats", "Gateway", "hosts"}).code, cli::kExitFault);
    // The per-run --data-model auto overrides the stored setting. The 12 rows are three hosts with
    // four fields each.
    auto automatic = cli({"stats", "Gateway", "hosts", "--data-model", "auto", "--format", "json"});
    ASSERT_EQ(automatic.code, 0) << automatic.err;
    EXPECT_EQ(RowNames(automatic.out).size(), 12u);

    // "Device." and "181" are not accepted as data model values; both exit with the usage code.
    EXPECT_EQ(run({"device", "set", "Gateway", "--data-model", "Device."}).code, cli::kExitUsage);
    EXPECT_EQ(cli({"stats", "Gateway", "hosts", "--data-model", "181"}).code, cli::kExitUsage);
}

// A path the operator typed is sent as given, whatever the device's root.
TEST_F(CliTr181, TypedPathIsSentAsGiven) {
    startSimAndDevice(tr181Options());
    // The typed TR-098 path reaches the TR-181 gateway unchanged, so it is refused with 9005.
    auto typed = cli({"get", "Gateway", "InternetGatewayDevice.DeviceInfo."});
    EXPECT_EQ(typed.code, cli::kExitFault);
    EXPECT_NE(typed.err.find("(9005)"), std::string::npos) << typed.err;
}

TEST_F(CliTr181, GeneratedHostsJoinTheTr181HostsTable) {
    SimOptions options = tr181Options();
    // generate 10 yields hosts 4 and 5 on top of the three built-in hosts.
    options.generate = 10;  // hosts 4 and 5
    startSimAndDevice(options);
    auto result = cli({"stats", "Gateway", "hosts", "--format", "json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const auto names = RowNames(result.out);
    // The count is 12 + 2 × 3 = 18: the three built-in hosts give four rows each and the two
    // generated hosts three each, as the last three names show.
    ASSERT_EQ(names.size(), 12u + 2 * 3);
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              Names("Device.Hosts.Host.5.", {"PhysAddress", "IPAddress", "HostName"}));
    // HostNumberOfEntries counts the three built-in hosts plus the two generated ones, giving 5.
    EXPECT_EQ(sim_->parameterValue("Device.Hosts.HostNumberOfEntries"), "5");
}

}  // namespace
}  // namespace halyard::test
