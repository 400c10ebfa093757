// Built-in reads, the ping and the traceroute follow a TR-181 device; nothing
// else changes.
#include <gtest/gtest.h>

#include <string>

#include "cwmp/SessionState.h"
#include "cwmp/Tr181Mapping.h"
#include "cwmp/TraceRoutePaths.h"

namespace halyard {
namespace {

// Builds a session for one read with the given path, result filter and built-in flag; every other
// field keeps the value SessionState's default constructor gives it.
SessionState Read(const std::string& path, const std::string& filter, bool builtIn) {
    SessionState s;
    s.parameterPath = path;
    s.resultFilter = filter;
    s.builtIn = builtIn;
    return s;
}

// Each case sets the three roots and the built-in flag, then runs FollowDeviceDataModel once. The
// forced root outranks the root seen in the Inform, which outranks the remembered one. A forced
// TR-098 keeps the TR-098 path even on a device seen as TR-181, and a request that is not built in
// is left alone whatever the roots say.
TEST(Tr181Mapping, OnlyBuiltInRequestsOfATr181RunAreTurned) {
    const std::string hosts = "InternetGatewayDevice.LANDevice.1.Hosts.";
    const std::string filter = ".IPAddress|.MACAddress|.HostName";
    const struct {
        const char* what;
        bool builtIn;
        // These fill forcedRoot, rootSeen and rememberedRoot in that order.
        DataModelRoot forced, seen, remembered;
        // Some entries point into hosts, which outlives the array, so these c_str() pointers stay
        // valid for the whole loop.
        const char* path;
    } cases[] = {
        {"seen", true, DataModelRoot::Unknown, DataModelRoot::Tr181, DataModelRoot::Unknown,
         "Device.Hosts.Host."},
        {"remembered", true, DataModelRoot::Unknown, DataModelRoot::Unknown, DataModelRoot::Tr181,
         "Device.Hosts.Host."},
        {"seen beats remembered", true, DataModelRoot::Unknown, DataModelRoot::Tr098,
         DataModelRoot::Tr181, hosts.c_str()},
        {"forced", true, DataModelRoot::Tr181, DataModelRoot::Tr098, DataModelRoot::Unknown,
         "Device.Hosts.Host."},
        {"forced TR-098", true, DataModelRoot::Tr098, DataModelRoot::Tr181, DataModelRoot::Tr181,
         hosts.c_str()},
        {"nothing known", true, DataModelRoot::Unknown, DataModelRoot::Unknown,
         DataModelRoot::Unknown, hosts.c_str()},
        {"typed path", false, DataModelRoot::Tr181, DataModelRoot::Tr181, DataModelRoot::Tr181,
         hosts.c_str()},
    };
    for (const auto& c : cases) {
        // Every case starts from the TR-098 hosts read, so any change to the path comes only from
        // FollowDeviceDataModel.
        SessionState s = Read(hosts, filter, c.builtIn);
        s.forcedRoot = c.forced;
        s.rootSeen = c.seen;
        s.rememberedRoot = c.remembered;
        FollowDeviceDataModel(s);
        EXPECT_EQ(s.parameterPath, c.path) << c.what;
        // The filter must move together with the path: it is unchanged while the path is still the
        // TR-098 one, and once turned, .MACAddress becomes .PhysAddress while the other two names
        // stay.
        EXPECT_EQ(s.resultFilter,
                  s.parameterPath == hosts ? filter : ".IPAddress|.PhysAddress|.HostName")
            << c.what;
    }
}

// Each of the twelve TR-098 top-level categories must map to a read under "Device.". A vendor
// extension gets no mapping, and neither does a path that is already TR-181.
TEST(Tr181Mapping, EveryDefaultCategoryHasAnEquivalent) {
    for (const char* path :
         {"DeviceInfo.", "DeviceConfig.", "ManagementServer.", "Time.", "Services.",
          "UserInterface.", "Layer3Forwarding.", "Layer2Bridging.", "QueueManagement.",
          "LANConfigSecurity.", "LANDevice.", "WANDevice."}) {
        // The result is tested as a bool and then dereferenced for its path, so no mapping shows
        // up as an empty result.
        const auto read = Tr181ReadFor(std::string("InternetGatewayDevice.") + path);
        ASSERT_TRUE(read) << path;
        EXPECT_TRUE(read->path.starts_with("Device.")) << path;
    }
    EXPECT_FALSE(Tr181ReadFor("InternetGatewayDevice.X_VENDOR."));
    EXPECT_FALSE(Tr181ReadFor("Device.Hosts.Host."));
}

// Only the text inside Name elements is turned. The Host value spells the TR-098 object name but
// is a value, so it stays in both outputs.
TEST(Tr181Mapping, PingNamesAreTurnedAndItsValuesKept) {
    const std::string tr098 =
        "<cwmp:SetParameterValues><ParameterList><ParameterValueStruct><Name>"
        "InternetGatewayDevice.IPPingDiagnostics.DiagnosticsState</Name><Value>Requested</Value>"
        "</ParameterValueStruct><ParameterValueStruct><Name>InternetGatewayDevice."
        "IPPingDiagnostics.Host</Name><Value>InternetGatewayDevice.IPPingDiagnostics.</Value>"
        "</ParameterValueStruct></ParameterList></cwmp:SetParameterValues>";
    const std::string tr181 =
        "<cwmp:SetParameterValues><ParameterList><ParameterValueStruct><Name>"
        "Device.IP.Diagnostics.IPPing.DiagnosticsState</Name><Value>Requested</Value>"
        "</ParameterValueStruct><ParameterValueStruct><Name>Device.IP.Diagnostics.IPPing.Host"
        "</Name><Value>InternetGatewayDevice.IPPingDiagnostics.</Value>"
        "</ParameterValueStruct></ParameterList></cwmp:SetParameterValues>";
    EXPECT_EQ(Tr181PingElement(tr098), tr181);
    // Text that is already TR-181 comes back unchanged, so running the conversion twice does no
    // harm.
    EXPECT_EQ(Tr181PingElement(tr181), tr181);
}

// A default category read with attributes on a TR-181 device asks for the
// attributes where it reads the values; a read of another path keeps its own.
TEST(Tr181Mapping, ReadWithAttributesAsksWhereItReads) {
    SessionState s;
    s.builtIn = true;
    s.rootSeen = DataModelRoot::Tr181;
    // The read path and the attributes path are the same string, which is the case where both must
    // be turned.
    s.parameterPath = s.attributesPath = "InternetGatewayDevice.DeviceInfo.";
    FollowDeviceDataModel(s);
    EXPECT_EQ(s.parameterPath, "Device.DeviceInfo.");
    EXPECT_EQ(s.attributesPath, "Device.DeviceInfo.");

    SessionState other;
    other.builtIn = true;
    other.rootSeen = DataModelRoot::Tr181;
    other.parameterPath = "InternetGatewayDevice.DeviceInfo.";
    // The attributes path differs from the read path, so it must keep its TR-098 form even though
    // the read itself is turned.
    other.attributesPath = "InternetGatewayDevice.Time.";
    FollowDeviceDataModel(other);
    EXPECT_EQ(other.attributesPath, "InternetGatewayDevice.Time.");
}

// The results are read where the ping ran, without the "...Detailed" twins.
TEST(Tr181Mapping, PingSwitchReadsTheTr181Results) {
    SessionState s;
    s.builtIn = true;
    s.rootSeen = DataModelRoot::Tr181;
    s.pingRequest = "<Name>InternetGatewayDevice.IPPingDiagnostics.Host</Name>";
    // The ping request is turned on the first call because it was built in and the device was seen
    // as TR-181.
    FollowDeviceDataModel(s);
    EXPECT_EQ(s.pingRequest, "<Name>Device.IP.Diagnostics.IPPing.Host</Name>");
    FollowDeviceDataModel(s);  // a later Inform changes nothing more
    EXPECT_EQ(s.pingRequest, "<Name>Device.IP.Diagnostics.IPPing.Host</Name>");
    // ApplyPingSwitch is called only once both the Inform and the reply to the ping's Set have
    // been flagged, as a session would reach them.
    s.informReceived = s.pingSetReplied = true;
    ApplyPingSwitch(s);
    EXPECT_EQ(s.parameterPath, "Device.IP.Diagnostics.IPPing.");
    // The filter lists five counters separated by "|", each name ending in "$".
    EXPECT_EQ(s.resultFilter,
              ".SuccessCount$|.FailureCount$|.AverageResponseTime$|.MinimumResponseTime$|"
              ".MaximumResponseTime$");
}

TEST(Tr181Mapping, TraceRouteObjectByRoot) {
    // With no argument the TR-098 object is returned, the same as when the root is given as
    // "InternetGatewayDevice.".
    EXPECT_EQ(TraceRouteObject(), "InternetGatewayDevice.TraceRouteDiagnostics.");
    EXPECT_EQ(TraceRouteObject("InternetGatewayDevice."),
              "InternetGatewayDevice.TraceRouteDiagnostics.");
    EXPECT_EQ(TraceRouteObject("Device."), "Device.IP.Diagnostics.TraceRoute.");
}

// The settings keep their names in TR-181; a value that happens to name the
// TR-098 object is a value and stays.
TEST(Tr181Mapping, TraceRouteNamesAreTurnedAndItsValuesKept) {
    // Builds a SetParameterValues element with six settings under object; Host takes hostValue and
    // every other setting takes "1".
    const auto element = [](const std::string& object, const char* hostValue) {
        std::string text = "<cwmp:SetParameterValues><ParameterList>";
        for (const char* name : {"DiagnosticsState", "Host", "NumberOfTries", "Timeout",
                                 "DataBlockSize", "MaxHopCount"}) {
            text += "<ParameterValueStruct><Name>" + object + name + "</Name><Value>" +
                    (std::string(name) == "Host" ? hostValue : "1") +
                    "</Value></ParameterValueStruct>";
        }
        return text + "</ParameterList></cwmp:SetParameterValues>";
    };
    const char* value = "InternetGatewayDevice.TraceRouteDiagnostics.";
    const std::string tr098 = element("InternetGatewayDevice.TraceRouteDiagnostics.", value);
    const std::string tr181 = element("Device.IP.Diagnostics.TraceRoute.", value);
    EXPECT_EQ(Tr181TraceRouteElement(tr098), tr181);
    EXPECT_EQ(Tr181TraceRouteElement(tr181), tr181);
    // Empty input gives empty output rather than a bare element.
    EXPECT_EQ(Tr181TraceRouteElement(""), "");
}

// The traceroute follows exactly as the ping does: by the setting, the
// Inform or memory, and only when it was built without knowing the device.
TEST(Tr181Mapping, TraceRouteFollowsTheRunsRoot) {
    const std::string tr098 = "<Name>InternetGatewayDevice.TraceRouteDiagnostics.Host</Name>";
    const std::string tr181 = "<Name>Device.IP.Diagnostics.TraceRoute.Host</Name>";
    const struct {
        const char* what;
        bool builtIn;
        DataModelRoot forced, seen;
        // A reference to tr098 or tr181, both of which outlive cases.
        const std::string& sent;
    } cases[] = {
        {"seen", true, DataModelRoot::Unknown, DataModelRoot::Tr181, tr181},
        {"forced", true, DataModelRoot::Tr181, DataModelRoot::Tr098, tr181},
        {"forced TR-098", true, DataModelRoot::Tr098, DataModelRoot::Tr181, tr098},
        {"a TR-098 device", true, DataModelRoot::Unknown, DataModelRoot::Tr098, tr098},
        {"not built in", false, DataModelRoot::Unknown, DataModelRoot::Tr181, tr098},
    };
    for (const auto& c : cases) {
        SessionState s;
        s.builtIn = c.builtIn;
        s.forcedRoot = c.forced;
        s.rootSeen = c.seen;
        s.traceRouteRequest = tr098;
        FollowDeviceDataModel(s);
        FollowDeviceDataModel(s);  // a later Inform changes nothing more
        EXPECT_EQ(s.traceRouteRequest, c.sent) << c.what;
        s.informReceived = s.traceRouteSetReplied = true;
        // The results path must come from the request as it was actually sent.
        ApplyTraceRouteSwitch(s);
        EXPECT_EQ(s.parameterPath, TraceRouteResultsPath(c.sent)) << c.what;
        // rfind with position 0 matches only at the start, so this is a prefix test: "Device.IP."
        // for a TR-181 request and "InternetGateway" for a TR-098 one.
        EXPECT_EQ(s.parameterPath.rfind(c.sent == tr181 ? "Device.IP." : "InternetGateway", 0), 0u)
            << c.what;
    }
}

}  // namespace
}  // namespace halyard
