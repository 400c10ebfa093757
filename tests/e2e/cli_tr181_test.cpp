// halyard-cli against the simulated TR-181 gateway (--model tr181): the
// statistics views, the ping and a set read back in the Device. data model,
// and the same views against the TR-098 gateway unchanged.
#include <nlohmann/json.hpp>

#include "CliSimFixture.h"
#include "cli/ExitCodes.h"

namespace halyard::test {
namespace {

// "P.a", "P.b" for a prefix and the names below it.
std::vector<std::string> Names(const std::string& prefix, std::vector<std::string> tails) {
    for (auto& tail : tails) tail = prefix + tail;
    return tails;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<std::string> RowNames(const std::string& json) {
    std::vector<std::string> names;
    for (const auto& row : nlohmann::json::parse(json)) names.push_back(row["name"]);
    return names;
}

class CliTr181 : public CliSim {
  protected:
    SimOptions tr181Options() const {
        SimOptions options = simOptions();
        options.model = "tr181";
        return options;
    }
    std::string value(const std::string& json, const std::string& name) {
        for (const auto& row : nlohmann::json::parse(json)) {
            if (row["name"] == name) return row["value"];
        }
        return "(no row)";
    }
};

struct ViewCase {
    const char* model;
    const char* view;
    std::vector<std::string> names;
};

const std::vector<ViewCase>& ViewCases() {
    const std::string lan = "InternetGatewayDevice.LANDevice.1.";
    const std::string wan = "InternetGatewayDevice.WANDevice.1.";
    const std::vector<std::string> counters = {"Stats.BytesSent", "Stats.BytesReceived",
                                               "Stats.PacketsSent", "Stats.PacketsReceived"};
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

TEST_F(CliTr181, EachViewKeepsExactlyItsNamesInEitherDataModel) {
    for (const char* model : {"tr181", "tr098"}) {
        SimOptions options = simOptions();
        options.model = model;
        startSimAndDevice(options);
        for (const ViewCase& c : ViewCases()) {
            if (std::string(c.model) != model) continue;
            auto result = cli({"stats", "Gateway", c.view, "--format", "json"});
            ASSERT_EQ(result.code, 0) << c.model << " " << c.view << ": " << result.err;
            EXPECT_EQ(RowNames(result.out), c.names) << c.model << " " << c.view;
        }
        sim_->stop();
        sim_.reset();
    }
}

TEST_F(CliTr181, PingRunsOnTheTr181ObjectAndShowsFiveResults) {
    startSimAndDevice(tr181Options());
    auto result = cli({"ping", "Gateway", "192.0.2.10", "--repetitions", "3", "--format", "json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const std::string base = "Device.IP.Diagnostics.IPPing.";
    EXPECT_EQ(RowNames(result.out),
              Names(base, {"SuccessCount", "FailureCount", "AverageResponseTime",
                           "MinimumResponseTime", "MaximumResponseTime"}));
    EXPECT_EQ(value(result.out, base + "SuccessCount"), "3");
    EXPECT_EQ(sim_->parameterValue(base + "Host"), "192.0.2.10");
    EXPECT_EQ(sim_->parameterValue(base + "DiagnosticsState"), "Complete");
    EXPECT_NE(operationLog().find("8 DIAGNOSTICS COMPLETE"), std::string::npos);
    EXPECT_EQ(operationLog().find("InternetGatewayDevice."), std::string::npos);
}

TEST_F(CliTr181, SetThenReadBack) {
    startSimAndDevice(tr181Options());
    const std::string name = "Device.ManagementServer.PeriodicInformInterval";
    auto set = cli({"set", "Gateway", name, "7200", "--type", "xsd:unsignedInt"});
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(sim_->parameterValue(name), "7200");
    auto read = cli({"get", "Gateway", "Device.ManagementServer.", "--format", "json"});
    ASSERT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(value(read.out, name), "7200");
}

// The root is remembered for the device and shown; the setting and the
// option force a data model the device does not have, which it then refuses.
TEST_F(CliTr181, RootIsShownAndTheDataModelCanBeForced) {
    startSimAndDevice(tr181Options());
    EXPECT_EQ(run({"device", "show", "Gateway"}).out.find("DataModelRoot"), std::string::npos);
    ASSERT_EQ(cli({"stats", "Gateway", "hosts"}).code, 0);
    const std::string shown = run({"device", "show", "Gateway"}).out;
    EXPECT_NE(shown.find("ValuesByName no\nDataModel    auto\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\nDataModelRoot Device.\n"), std::string::npos) << shown;

    auto once = cli({"stats", "Gateway", "hosts", "--data-model", "tr098"});
    EXPECT_EQ(once.code, cli::kExitFault);
    EXPECT_NE(once.err.find("Fault: Invalid parameter name (9005)"), std::string::npos) << once.err;

    ASSERT_EQ(run({"device", "set", "Gateway", "--data-model", "tr098"}).code, 0);
    EXPECT_NE(run({"device", "show", "Gateway"}).out.find("DataModel    tr098\n"),
              std::string::npos);
    EXPECT_EQ(cli({"stats", "Gateway", "hosts"}).code, cli::kExitFault);
    auto automatic = cli({"stats", "Gateway", "hosts", "--data-model", "auto", "--format", "json"});
    ASSERT_EQ(automatic.code, 0) << automatic.err;
    EXPECT_EQ(RowNames(automatic.out).size(), 12u);

    EXPECT_EQ(run({"device", "set", "Gateway", "--data-model", "Device."}).code, cli::kExitUsage);
    EXPECT_EQ(cli({"stats", "Gateway", "hosts", "--data-model", "181"}).code, cli::kExitUsage);
}

// A path the operator typed is sent as given, whatever the device's root.
TEST_F(CliTr181, TypedPathIsSentAsGiven) {
    startSimAndDevice(tr181Options());
    auto typed = cli({"get", "Gateway", "InternetGatewayDevice.DeviceInfo."});
    EXPECT_EQ(typed.code, cli::kExitFault);
    EXPECT_NE(typed.err.find("(9005)"), std::string::npos) << typed.err;
}

TEST_F(CliTr181, GeneratedHostsJoinTheTr181HostsTable) {
    SimOptions options = tr181Options();
    options.generate = 10;  // hosts 4 and 5
    startSimAndDevice(options);
    auto result = cli({"stats", "Gateway", "hosts", "--format", "json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const auto names = RowNames(result.out);
    ASSERT_EQ(names.size(), 12u + 2 * 3);
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              Names("Device.Hosts.Host.5.", {"PhysAddress", "IPAddress", "HostName"}));
    EXPECT_EQ(sim_->parameterValue("Device.Hosts.HostNumberOfEntries"), "5");
}

}  // namespace
}  // namespace halyard::test
