#include "cwmp/Tr181Mapping.h"

#include <array>

#include "cwmp/SessionState.h"
#include "cwmp/TraceRoutePaths.h"

namespace halyard {

namespace {

struct Equivalent {
    std::string_view tr098Path;
    const char* tr181Path;
    const char* tr181Filter;
};

// Statistics views first, then the ping results, then the default categories.
// "{i}" and a final "$" in a filter: see NameFilter.
constexpr std::array<Equivalent, 18> kEquivalents{{
    {"InternetGatewayDevice.LANDevice.1.Hosts.", "Device.Hosts.Host.",
     ".IPAddress|.PhysAddress|.HostName"},
    {"InternetGatewayDevice.LANDevice.1.LANEthernetInterfaceConfig.", "Device.Ethernet.Interface.",
     ".Status|.Bytes|.Packets"},
    // SSIDs, radios and access points are separate tables: the SSID's own name,
    // state and counters, and the stations associated with its access point.
    {"InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.", "Device.WiFi.",
     "SSID.{i}.SSID$|SSID.{i}.Status$|SSID.{i}.Stats.Bytes|SSID.{i}.Stats.Packets|"
     "AssociatedDevice.{i}.MACAddress$"},
    // No instance is the WAN one by definition: every IP interface with its
    // name, so the WAN-facing one is told by it.
    {"InternetGatewayDevice.WANDevice.1.WANCommonInterfaceConfig.", "Device.IP.Interface.",
     "Interface.{i}.Name$|Interface.{i}.Status$|Interface.{i}.Stats.Bytes|"
     "Interface.{i}.Stats.Packets"},
    // The line keeps state, attainable rates, margins and totals; the rates
    // in use moved to the channel.
    {"InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.", "Device.DSL.",
     "Line.1.Status$|Line.1.LinkStatus$|Line.1.StandardUsed$|Line.1.LineEncoding$|"
     "Line.1.Upstream|Line.1.Downstream|Line.1.Stats.Total.ErroredSecs$|"
     "Line.1.Stats.Total.SeverelyErroredSecs$|Channel.1.UpstreamCurrRate$|"
     "Channel.1.DownstreamCurrRate$"},
    // Since Device:2.7 each response time also has a "...Detailed" twin.
    {"InternetGatewayDevice.IPPingDiagnostics.", "Device.IP.Diagnostics.IPPing.",
     ".SuccessCount$|.FailureCount$|.AverageResponseTime$|.MinimumResponseTime$|"
     ".MaximumResponseTime$"},
    {"InternetGatewayDevice.DeviceInfo.", "Device.DeviceInfo.", ""},
    {"InternetGatewayDevice.DeviceConfig.", "Device.DeviceInfo.VendorConfigFile.", ""},
    {"InternetGatewayDevice.ManagementServer.", "Device.ManagementServer.", ""},
    {"InternetGatewayDevice.Time.", "Device.Time.", ""},
    {"InternetGatewayDevice.Services.", "Device.Services.", ""},
    {"InternetGatewayDevice.UserInterface.", "Device.UserInterface.", ""},
    {"InternetGatewayDevice.Layer3Forwarding.", "Device.Routing.", ""},
    {"InternetGatewayDevice.Layer2Bridging.", "Device.Bridging.", ""},
    {"InternetGatewayDevice.QueueManagement.", "Device.QoS.", ""},
    {"InternetGatewayDevice.LANConfigSecurity.", "Device.Users.", ""},
    // The LAN and WAN sides are no longer two subtrees but interface tables
    // side by side: one read of the root, kept to the tables of each side.
    {"InternetGatewayDevice.LANDevice.", "Device.",
     "Device.Ethernet.|Device.WiFi.|Device.Hosts.|Device.DHCPv4."},
    {"InternetGatewayDevice.WANDevice.", "Device.",
     "Device.IP.|Device.DSL.|Device.PPP.|Device.NAT.|Device.Routing.|Device.Firewall.|"
     "Device.DNS."},
}};

constexpr std::string_view kTr098PingObject = "InternetGatewayDevice.IPPingDiagnostics.";
constexpr std::string_view kTr181PingObject = "Device.IP.Diagnostics.IPPing.";

// Every <Name> under object `from` put under `to`; values, which may hold any
// text, stay as they are.
std::string MoveNames(std::string_view element, std::string_view from, std::string_view to) {
    const std::string fromName = "<Name>" + std::string(from);
    std::string moved;
    moved.reserve(element.size() + 16);
    for (auto at = element.find(fromName); at != std::string_view::npos;
         at = element.find(fromName)) {
        moved.append(element.substr(0, at)).append("<Name>").append(to);
        element.remove_prefix(at + fromName.size());
    }
    return moved.append(element);
}

}  // namespace

std::optional<DataModelRead> Tr181ReadFor(std::string_view tr098Path) {
    for (const Equivalent& equivalent : kEquivalents) {
        if (equivalent.tr098Path == tr098Path) {
            return DataModelRead{equivalent.tr181Path, equivalent.tr181Filter};
        }
    }
    return std::nullopt;
}

std::string Tr181PingElement(std::string_view tr098Element) {
    return MoveNames(tr098Element, kTr098PingObject, kTr181PingObject);
}

std::string Tr181TraceRouteElement(std::string_view tr098Element) {
    return MoveNames(tr098Element, TraceRouteObject(RootObjectName(DataModelRoot::Tr098)),
                     TraceRouteObject(RootObjectName(DataModelRoot::Tr181)));
}

DataModelRoot EffectiveRoot(const SessionState& s) {
    if (s.forcedRoot != DataModelRoot::Unknown) return s.forcedRoot;
    if (s.rootSeen != DataModelRoot::Unknown) return s.rootSeen;
    return s.rememberedRoot;
}

void FollowDeviceDataModel(SessionState& s) {
    if (!s.builtIn || EffectiveRoot(s) != DataModelRoot::Tr181) return;
    if (auto read = Tr181ReadFor(s.parameterPath)) {
        // A read with attributes asks for them where it reads the values.
        if (s.attributesPath == s.parameterPath) s.attributesPath = read->path;
        s.parameterPath = std::move(read->path);
        s.resultFilter = std::move(read->filter);
    }
    if (!s.pingRequest.empty()) s.pingRequest = Tr181PingElement(s.pingRequest);
    if (!s.traceRouteRequest.empty()) {
        s.traceRouteRequest = Tr181TraceRouteElement(s.traceRouteRequest);
    }
}

}  // namespace halyard
