// Whole runs against a scripted TR-181 device: it informs with the root
// "Device." and binds the CWMP namespace to a prefix of its own, and the
// built-in reads, the ping and the traceroute are sent in its data model.
#include <gtest/gtest.h>

#include "../support/OperationRunFixture.h"
#include "session/OperationRequests.h"

namespace halyard {
namespace {

using test::RecordingObserver;
using test::ScriptedDevice;
using test::WaitFor;

// A message of the device: CWMP under "dm", bound to cwmp-1-2; the SOAP
// envelope under "env"; an ID only when given.
std::string DeviceMessage(const std::string& id, const std::string& body) {
    // An empty id leaves the Header element out entirely, so a message can carry no ID; a given
    // one is marked mustUnderstand="1".
    const std::string header =
        id.empty() ? ""
                   : "<env:Header><dm:ID env:mustUnderstand=\"1\">" + id + "</dm:ID></env:Header>";
    // The CWMP namespace is bound to "dm" and the envelope to "env", neither the prefix the
    // listener writes itself, so the listener must match elements by namespace and not by prefix.
    return "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:dm=\"urn:dslforum-org:cwmp-1-2\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" +
           header + "<env:Body>" + body + "</env:Body></env:Envelope>";
}

// Every Inform carries the ID "inf", which openSession expects to see echoed in the listener's
// InformResponse.
std::string Inform(const std::string& event, const std::string& parameters) {
    return DeviceMessage("inf",
                         "<dm:Inform><DeviceId><Manufacturer>Acme</Manufacturer>"
                         "</DeviceId><Event><EventStruct><EventCode>" +
                             event + "</EventCode></EventStruct></Event><ParameterList>" +
                             parameters + "</ParameterList></dm:Inform>");
}

// Serves both the Inform's parameters and the values in ValuesReply.
std::string Parameter(const std::string& name, const std::string& value) {
    return "<ParameterValueStruct><Name>" + name + "</Name><Value>" + value +
           "</Value></ParameterValueStruct>";
}

// Its parameter names start with "Device.", the root the runs below expect to be reported as seen
// for this device.
const std::string kTr181Inform =
    Inform("6 CONNECTION REQUEST", Parameter("Device.RootDataModelVersion", "2.12") +
                                       Parameter("Device.DeviceInfo.SoftwareVersion", "1.0"));

// Each name becomes a ParameterInfoStruct marked not writable; an empty list gives an empty
// ParameterList, which the data-model tests use to end a read with no rows.
std::string NamesReply(const std::vector<std::string>& names) {
    std::string structs;
    for (const auto& name : names) {
        structs += "<ParameterInfoStruct><Name>" + name +
                   "</Name><Writable>false</Writable></ParameterInfoStruct>";
    }
    return DeviceMessage("acs:GetNames", "<dm:GetParameterNamesResponse><ParameterList>" + structs +
                                             "</ParameterList></dm:GetParameterNamesResponse>");
}

// Every value is "v": the tests only check which names become rows and in what order.
std::string ValuesReply(const std::vector<std::string>& names) {
    std::string structs;
    for (const auto& name : names) structs += Parameter(name, "v");
    return DeviceMessage("acs:GetValues", "<dm:GetParameterValuesResponse><ParameterList>" +
                                              structs +
                                              "</ParameterList></dm:GetParameterValuesResponse>");
}

// What a GetParameterNames asks for.
std::string PathAskedFor(const std::string& envelope) {
    // PathAskedFor takes the text after the first ParameterPath tag up to the next '<';
    // "<ParameterPath>Device.Hosts.Host.</ParameterPath>" gives "Device.Hosts.Host.".
    const std::string open = "<ParameterPath>";
    const auto at = envelope.find(open);
    // A request with no ParameterPath returns "(none)", so the failed comparison shows what was
    // sent instead.
    if (at == std::string::npos) return "(none)";
    const auto begin = at + open.size();
    return envelope.substr(begin, envelope.find('<', begin) - begin);
}

// How often `part` occurs in `text`.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The next search starts one past the last match, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class Tr181DeviceRun : public test::OperationRunFixture {
  protected:
    // Every run here is made with listenOnly and loopbackOnly and started for the device named
    // "dev", the name keptRoot_ is expected to begin with.
    std::unique_ptr<OperationRun> startRun(const OperationRequest& request) {
        auto run = makeRun(OperationRunOptions{.listenOnly = true, .loopbackOnly = true});
        run->start(request, "dev", observer_);
        return run;
    }
    // The device's Inform once the listener takes it, then its empty POST.
    test::WireReply openSession(ScriptedDevice& device, const std::string& inform) {
        test::WireReply reply;
        // informOnceListening posts the Inform; the reply must be 200 and echo the Inform's ID
        // under the listener's own cwmp prefix.
        EXPECT_TRUE(informOnceListening(device, reply, inform));
        EXPECT_EQ(reply.status, 200);
        EXPECT_NE(reply.body.find("<cwmp:ID SOAP-ENV:mustUnderstand=\"1\">inf</cwmp:ID>"),
                  std::string::npos);
        // The empty POST asks the listener for its first request, which the caller examines and
        // answers.
        return device.post("");
    }
    void finish(OperationRun& run) {
        // WaitFor fails the test if the run never says it is finished; wait() follows so the run
        // is over before its result and rows are read.
        ASSERT_TRUE(WaitFor([&] { return run.finished(); }));
        run.wait();
    }
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        // Names come in the order results_ holds the rows, so comparisons below check order as
        // well as content.
        for (const ResultRow& row : results_.rows()) names.push_back(row.name);
        return names;
    }

    // One observer is handed to every run the fixture starts.
    std::shared_ptr<RecordingObserver> observer_ = std::make_shared<RecordingObserver>();
};

TEST_F(Tr181DeviceRun, HostsViewIsReadInTheDevicesDataModel) {
    auto run = startRun(*MakeStatisticsRequest("hosts"));
    ScriptedDevice device(acsUrl());
    const auto names = openSession(device, kTr181Inform);
    EXPECT_EQ(PathAskedFor(names.body), "Device.Hosts.Host.");
    // Object names ending in "." and AddressSource are reported, but the expected rows below hold
    // neither.
    const std::vector<std::string> reported = {
        "Device.Hosts.Host.",
        "Device.Hosts.Host.1.",
        "Device.Hosts.Host.1.PhysAddress",
        "Device.Hosts.Host.1.IPAddress",
        "Device.Hosts.Host.1.AddressSource",
        "Device.Hosts.Host.1.HostName",
        "Device.Hosts.Host.1.IPv4Address.1.",
        "Device.Hosts.Host.1.IPv4Address.1.IPAddress",
    };
    const auto values = device.post(NamesReply(reported));
    // The GetParameterValues request asks for the whole object path as one string, not for each
    // reported name.
    EXPECT_NE(values.body.find("<string>Device.Hosts.Host.</string>"), std::string::npos);
    // A 204 with no body is the listener's answer once it has nothing more to ask, ending the
    // session.
    EXPECT_EQ(device.post(ValuesReply(reported)).status, 204);
    finish(*run);

    EXPECT_EQ(run->result().kind, RunKind::Success);
    EXPECT_EQ(rowNames(),
              (std::vector<std::string>{
                  "Device.Hosts.Host.1.PhysAddress", "Device.Hosts.Host.1.IPAddress",
                  "Device.Hosts.Host.1.HostName", "Device.Hosts.Host.1.IPv4Address.1.IPAddress"}));
    EXPECT_EQ(run->result().dataModelRoot, "Device.");
    // keptRoot_ holds the device name and the root seen, joined by a space.
    EXPECT_EQ(keptRoot_, "dev Device.");
    EXPECT_NE(operationLog().find(" Data model root: Device."), std::string::npos);
}

// The ping is set on the TR-181 object, and its five results are read there
// once the device comes back, the "...Detailed" twins left out.
TEST_F(Tr181DeviceRun, PingRunsOnTheTr181Object) {
    PingSettings settings;
    settings.host = "192.0.2.1";
    auto run = startRun(MakePingRequest(settings));
    ScriptedDevice device(acsUrl());
    const auto set = openSession(device, kTr181Inform);
    EXPECT_NE(set.body.find("<Name>Device.IP.Diagnostics.IPPing.DiagnosticsState</Name><Value "
                            "xsi:type=\"xsd:string\">Requested</Value>"),
              std::string::npos)
        << set.body;
    EXPECT_NE(set.body.find("<Name>Device.IP.Diagnostics.IPPing.Host</Name><Value "
                            "xsi:type=\"xsd:string\">192.0.2.1</Value>"),
              std::string::npos);
    // No name in the set request may fall back to the TR-098 object.
    EXPECT_EQ(set.body.find("InternetGatewayDevice"), std::string::npos);
    // After a successful set the listener closes this session; the run then waits for the device
    // to come back with its results.
    EXPECT_EQ(device
                  .post(DeviceMessage("acs:SetPing",
                                      "<dm:SetParameterValuesResponse><Status>0"
                                      "</Status></dm:SetParameterValuesResponse>"))
                  .status,
              204);

    // The device's next session, without any parameter in its Inform.
    const auto names = openSession(device, Inform("8 DIAGNOSTICS COMPLETE", ""));
    EXPECT_EQ(PathAskedFor(names.body), "Device.IP.Diagnostics.IPPing.");
    // DiagnosticsState first, then eight results: five plain ones followed by their three
    // "Detailed" twins.
    std::vector<std::string> reported = {"Device.IP.Diagnostics.IPPing.DiagnosticsState"};
    for (const char* result :
         {"SuccessCount", "FailureCount", "AverageResponseTime", "MinimumResponseTime",
          "MaximumResponseTime", "AverageResponseTimeDetailed", "MinimumResponseTimeDetailed",
          "MaximumResponseTimeDetailed"}) {
        reported.push_back(std::string("Device.IP.Diagnostics.IPPing.") + result);
    }
    device.post(NamesReply(reported));
    EXPECT_EQ(device.post(ValuesReply(reported)).status, 204);
    finish(*run);

    // begin()+1 to begin()+6 are the five names after DiagnosticsState, SuccessCount through
    // MaximumResponseTime, so neither DiagnosticsState nor any "Detailed" name is a row.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{reported.begin() + 1, reported.begin() + 6}));
    EXPECT_EQ(run->result().kind, RunKind::Success);
}

// Which data model a run goes by: the setting, else the Inform, else what an
// earlier run saw.
TEST_F(Tr181DeviceRun, SettingInformAndMemoryDecideTheDataModel) {
    const std::string tr098Inform =
        Inform("6 CONNECTION REQUEST", Parameter("InternetGatewayDevice.DeviceSummary",
                                                 "InternetGatewayDevice:1.4[](Baseline:1)"));
    // With no parameters the Inform says nothing about the root, so only the setting or the
    // remembered root can decide.
    const std::string silentInform = Inform("6 CONNECTION REQUEST", "");
    // setting goes into the profile's DataModel and remembered into its DataModelRoot; path is
    // what the first GetParameterNames must ask for and rootSeen what the result reports. The
    // "TR098" and "tr-999" cases show the setting is matched without regard to case and that an
    // unrecognised one acts as auto.
    const struct {
        const char* what;
        std::string inform;
        const char* setting;
        const char* remembered;
        const char* path;
        const char* rootSeen;
    } cases[] = {
        {"tr181 forced on a TR-098 device", tr098Inform, "tr181", "", "Device.DeviceInfo.",
         "InternetGatewayDevice."},
        {"tr098 forced on a TR-181 device", kTr181Inform, "TR098", "Device.",
         "InternetGatewayDevice.DeviceInfo.", "Device."},
        {"auto follows the Inform", tr098Inform, "auto", "Device.",
         "InternetGatewayDevice.DeviceInfo.", "InternetGatewayDevice."},
        {"a silent Inform: what an earlier run saw", silentInform, "", "Device.",
         "Device.DeviceInfo.", ""},
        {"a silent Inform, nothing known", silentInform, "", "",
         "InternetGatewayDevice.DeviceInfo.", ""},
        {"an unknown setting is auto", kTr181Inform, "tr-999", "", "Device.DeviceInfo.", "Device."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        profile_.DataModel = c.setting;
        profile_.DataModelRoot = c.remembered;
        // Cleared each round, so a root kept by an earlier case cannot pass for this one's.
        keptRoot_.clear();
        // The first default category, whose path each case expects to see under whichever root the
        // run chose.
        auto run = startRun(MakeCategoryRequest(DefaultCategories().front()));
        ScriptedDevice device(acsUrl());
        const auto names = openSession(device, c.inform);
        EXPECT_EQ(PathAskedFor(names.body), c.path);
        // Empty names and values replies end the read with nothing to show, enough to reach the
        // result.
        device.post(NamesReply({}));
        EXPECT_EQ(device.post(ValuesReply({})).status, 204);
        finish(*run);
        EXPECT_EQ(run->result().dataModelRoot, c.rootSeen);
        // Kept only when it is news.
        const bool news = *c.rootSeen && std::string(c.rootSeen) != c.remembered;
        EXPECT_EQ(keptRoot_, news ? std::string("dev ") + c.rootSeen : "");
    }
}

// A traceroute built without knowing the device: set on the TR-181 object
// with TR-181's names, and the hops read there once the device comes back.
TEST_F(Tr181DeviceRun, TraceRouteRunsOnTheTr181Object) {
    TraceRouteSettings settings;
    settings.host = "192.0.2.7";
    settings.maxHops = "12";
    auto run = startRun(MakeTraceRouteRequest(settings));
    ScriptedDevice device(acsUrl());
    const auto set = openSession(device, kTr181Inform);
    const std::string object = "Device.IP.Diagnostics.TraceRoute.";
    // Only host and maxHops were set, so the other four values are the ones MakeTraceRouteRequest
    // sends on its own.
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"DiagnosticsState", "Requested"},
                                                          {"Host", "192.0.2.7"},
                                                          {"NumberOfTries", "3"},
                                                          {"Timeout", "5000"},
                                                          {"DataBlockSize", "38"},
                                                          {"MaxHopCount", "12"}}) {
        // Each setting's name must appear under the TR-181 object with an xsd type attribute.
        EXPECT_NE(set.body.find("<Name>" + object + name + "</Name><Value xsi:type=\"xsd:"),
                  std::string::npos)
            << name;
        EXPECT_NE(set.body.find("\">" + value + "</Value>"), std::string::npos) << name;
    }
    EXPECT_EQ(set.body.find("InternetGatewayDevice"), std::string::npos) << set.body;
    EXPECT_EQ(device
                  .post(DeviceMessage("acs:SetTraceRoute",
                                      "<dm:SetParameterValuesResponse><Status>0"
                                      "</Status></dm:SetParameterValuesResponse>"))
                  .status,
              204);

    const auto names = openSession(device, Inform("8 DIAGNOSTICS COMPLETE", ""));
    EXPECT_EQ(PathAskedFor(names.body), object);
    std::vector<std::string> reported;
    for (const char* name :
         {"DiagnosticsState", "Host", "MaxHopCount", "ResponseTime", "RouteHopsNumberOfEntries",
          "RouteHops.1.Host", "RouteHops.1.HostAddress", "RouteHops.1.ErrorCode",
          "RouteHops.1.RTTimes", "RouteHops.2.Host"}) {
        reported.push_back(object + name);
    }
    device.post(NamesReply(reported));
    EXPECT_EQ(device.post(ValuesReply(reported)).status, 204);
    finish(*run);

    EXPECT_EQ(run->result().kind, RunKind::Success);
    // Host and MaxHopCount are the settings sent back by the device; every other name,
    // DiagnosticsState and the hop entries included, stays a row in reported order.
    // RouteHops.1.Host is kept, since only the exact name object + "Host" is removed.
    std::vector<std::string> kept = reported;
    std::erase_if(kept, [&](const std::string& name) {
        return name == object + "Host" || name == object + "MaxHopCount";
    });
    EXPECT_EQ(rowNames(), kept);
}

// The traceroute goes by the run's data model as the ping does: the setting
// forces one, else the Inform decides.
TEST_F(Tr181DeviceRun, TraceRouteFollowsTheSettingAndTheInform) {
    const std::string tr098Inform =
        Inform("6 CONNECTION REQUEST", Parameter("InternetGatewayDevice.DeviceSummary",
                                                 "InternetGatewayDevice:1.4[](Baseline:1)"));
    const struct {
        const char* what;
        std::string inform;
        const char* setting;
        const char* object;
    } cases[] = {
        {"a TR-181 device", kTr181Inform, "auto", "Device.IP.Diagnostics.TraceRoute."},
        {"a TR-098 device", tr098Inform, "auto", "InternetGatewayDevice.TraceRouteDiagnostics."},
        {"tr098 forced on a TR-181 device", kTr181Inform, "tr098",
         "InternetGatewayDevice.TraceRouteDiagnostics."},
        {"tr181 forced on a TR-098 device", tr098Inform, "tr181",
         "Device.IP.Diagnostics.TraceRoute."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        profile_.DataModel = c.setting;
        TraceRouteSettings settings;
        settings.host = "192.0.2.7";
        auto run = startRun(MakeTraceRouteRequest(settings));
        ScriptedDevice device(acsUrl());
        const auto set = openSession(device, c.inform);
        // All six settings under the one object.
        EXPECT_EQ(Occurrences(set.body, std::string("<Name>") + c.object), 6u) << set.body;
        EXPECT_EQ(Occurrences(set.body, "<Name>"), 6u);
        // Only the set request matters here, so the run is stopped without the device answering
        // it.
        run->stop();
        run->wait();
    }
}

// The operator's own category with a default's path is sent as stored.
TEST_F(Tr181DeviceRun, OwnCategoryIsSentAsStored) {
    // An operator's category holding the TR-098 DeviceInfo path, asked of a device that informed
    // with "Device.".
    auto run =
        startRun(MakeCategoryRequest(Category{"My info", "InternetGatewayDevice.DeviceInfo"}));
    ScriptedDevice device(acsUrl());
    // The stored path is asked for as it is, with a trailing dot added, and is not moved into the
    // device's data model.
    EXPECT_EQ(PathAskedFor(openSession(device, kTr181Inform).body),
              "InternetGatewayDevice.DeviceInfo.");
    run->stop();
    run->wait();
}

}  // namespace
}  // namespace halyard
