// Reboot, factory reset and the ping diagnostic: each brings the device back
// in a new session with the events that say why.
#include <gtest/gtest.h>

#include "SimFixture.h"

namespace halyard::test {
namespace {

// Builds the ACS's SetParameterValues that starts a ping. It sets five IPPingDiagnostics
// parameters: DiagnosticsState is Requested and NumberOfRepetitions is 4. So a run that succeeds
// reports SuccessCount 4, and one that fails reports FailureCount 4.
std::string PingRequest(const std::string& host) {
    auto item = [](const std::string& name, const std::string& type, const std::string& value) {
        return "<ParameterValueStruct><Name>InternetGatewayDevice.IPPingDiagnostics." + name +
               "</Name><Value xsi:type=\"" + type + "\">" + value +
               "</Value></ParameterValueStruct>";
    };
    // The arrayType count [5] must match the number of item() calls below. Adding or dropping a
    // parameter means changing both.
    return AcsEnvelope("acs:SetPing",
                       "<cwmp:SetParameterValues>"
                       "<ParameterList SOAP-ENC:arrayType=\"cwmp:ParameterValueStruct[5]\">" +
                           item("DiagnosticsState", "xsd:string", "Requested") +
                           item("Host", "xsd:string", host) +
                           item("NumberOfRepetitions", "xsd:unsignedInt", "4") +
                           item("Timeout", "xsd:unsignedInt", "4000") +
                           item("DataBlockSize", "xsd:unsignedInt", "32") +
                           "</ParameterList><ParameterKey>null</ParameterKey>"
                           "</cwmp:SetParameterValues>");
}

std::map<std::string, std::string> ValuesIn(const std::string& body) {
    std::map<std::string, std::string> out;
    auto names = AllTextsOf(body, "Name");
    std::size_t at = 0;
    for (const auto& name : names) {
        at = body.find("<Value", body.find("<Name>" + name + "</Name>", at));
        std::size_t start = body.find('>', at) + 1;
        out[name] = body.substr(start, body.find('<', start) - start);
    }
    return out;
}

using SimDeviceActions = SimFixture;

TEST_F(SimDeviceActions, RebootComesBackWithMRebootAndBoot) {
    startSim();
    // The second argument makes runSession cover two sessions. Posts 0 to 2 are the first session:
    // Inform, empty POST and RebootResponse. Posts 3 and 4 are the Inform and empty POST after the
    // reboot.
    auto posts = runSession(
        {AcsEnvelope("acs:Reboot", "<cwmp:Reboot><CommandKey>rb-7</CommandKey></cwmp:Reboot>")}, 2);
    ASSERT_EQ(posts.size(), 5u);
    EXPECT_NE(posts[2].body.find("<cwmp:RebootResponse></cwmp:RebootResponse>"), std::string::npos);
    EXPECT_EQ(TextOf(posts[2].body, "cwmp:ID SOAP-ENV:mustUnderstand=\"1\""), "acs:Reboot");
    EXPECT_EQ(AllTextsOf(posts[3].body, "EventCode"),
              (std::vector<std::string>{"M Reboot", "1 BOOT"}));
    // The M Reboot event carries the ACS's CommandKey rb-7, while 1 BOOT carries an empty one.
    EXPECT_EQ(AllTextsOf(posts[3].body, "CommandKey"), (std::vector<std::string>{"rb-7", ""}));
}

TEST_F(SimDeviceActions, HalyardsRebootWithAnEmptyCommandKey) {
    startSim();
    auto posts =
        runSession({AcsEnvelope("acs:Reboot", "<cwmp:Reboot><CommandKey /></cwmp:Reboot>")}, 2);
    ASSERT_EQ(posts.size(), 5u);
    EXPECT_EQ(AllTextsOf(posts[3].body, "EventCode"),
              (std::vector<std::string>{"M Reboot", "1 BOOT"}));
}

TEST_F(SimDeviceActions, FactoryResetRestoresTheInitialModel) {
    startSim();
    const std::string ssid = "InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.SSID";
    runSession({SetRequest(ssid, "xsd:string", "changed")});
    ASSERT_EQ(sim_->parameterValue(ssid), "changed");
    // runSession returns every post the ACS has recorded so far. The earlier SetParameterValues
    // session gives three posts, and this reset plus the session after it give five more, eight in
    // all. So the reset reply is post 5 and the next Inform is post 6.
    auto posts = runSession({AcsEnvelope("acs:FactoryReset", "<cwmp:FactoryReset />")}, 2);
    ASSERT_EQ(posts.size(), 8u);
    EXPECT_NE(posts[5].body.find("<cwmp:FactoryResetResponse>"), std::string::npos);
    EXPECT_EQ(AllTextsOf(posts[6].body, "EventCode"),
              (std::vector<std::string>{"0 BOOTSTRAP", "1 BOOT"}));
    // Corvane-3456 is the SSID of the initial model, so the earlier change is gone.
    EXPECT_EQ(sim_->parameterValue(ssid), "Corvane-3456");
    // After the reset, ConnectionRequestURL must still match the address the simulator answers on.
    EXPECT_EQ(sim_->parameterValue("InternetGatewayDevice.ManagementServer.ConnectionRequestURL"),
              sim_->connectionRequestUrl());
}

TEST_F(SimDeviceActions, PingRunsAfterTheSessionAndReportsDiagnosticsComplete) {
    startSim();
    const std::string base = "InternetGatewayDevice.IPPingDiagnostics.";
    // The empty entry closes the first session after the ping request. The names and values
    // requests are answered in the second session, the one reporting DIAGNOSTICS COMPLETE, as
    // posts 5 and 6.
    auto posts = runSession(
        {PingRequest("192.0.2.10"), "", GetNamesRequest(base), GetValuesRequest(base)}, 2);
    ASSERT_EQ(posts.size(), 7u);
    EXPECT_EQ(TextOf(posts[2].body, "cwmp:ID SOAP-ENV:mustUnderstand=\"1\""), "acs:SetPing");
    // Status 0 means the values were applied within the session. The ping itself runs only after
    // the session ends.
    EXPECT_EQ(TextOf(posts[2].body, "Status"), "0");
    EXPECT_EQ(AllTextsOf(posts[3].body, "EventCode"),
              std::vector<std::string>{"8 DIAGNOSTICS COMPLETE"});
    auto values = ValuesIn(posts[6].body);
    EXPECT_EQ(values[base + "DiagnosticsState"], "Complete");
    EXPECT_EQ(values[base + "Host"], "192.0.2.10");
    EXPECT_EQ(values[base + "SuccessCount"], "4");
    EXPECT_EQ(values[base + "FailureCount"], "0");
    // stoul throws on a non-numeric value, so a bad response time fails the test as an error.
    unsigned minimum = std::stoul(values[base + "MinimumResponseTime"]);
    unsigned average = std::stoul(values[base + "AverageResponseTime"]);
    unsigned maximum = std::stoul(values[base + "MaximumResponseTime"]);
    EXPECT_GT(minimum, 0u);
    EXPECT_LE(minimum, average);
    EXPECT_LE(average, maximum);
}

TEST_F(SimDeviceActions, PingToAnUnusableHostFails) {
    startSim();
    const std::string base = "InternetGatewayDevice.IPPingDiagnostics.";
    // The four hosts run one after another on the same simulator. They cover an all-zero address,
    // an empty host, text that is no host name, and an address with five parts; each round checks
    // the state its own ping left.
    for (std::string host : {"0.0.0.0", "", "not a host!", "300.1.2.3.4"}) {
        runSession({PingRequest(host)}, 2);
        // Waits for the diagnostic and its report session to end before the results are read.
        ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
        EXPECT_EQ(sim_->parameterValue(base + "DiagnosticsState"), "Error_CannotResolveHostName")
            << host;
        EXPECT_EQ(sim_->parameterValue(base + "SuccessCount"), "0") << host;
        EXPECT_EQ(sim_->parameterValue(base + "FailureCount"), "4") << host;
        // informs().back() is the Inform of the session the failed ping opened.
        EXPECT_EQ(AllTextsOf(acs_.informs().back().body, "EventCode"),
                  std::vector<std::string>{"8 DIAGNOSTICS COMPLETE"});
    }
}

TEST_F(SimDeviceActions, OnlyRequestedStartsADiagnostic) {
    startSim();
    // Any DiagnosticsState other than Requested is refused: 9003 for the request, with 9007 for
    // that parameter.
    auto posts = runSession({SetRequest("InternetGatewayDevice.IPPingDiagnostics.DiagnosticsState",
                                        "xsd:string", "Complete")});
    EXPECT_EQ(AllTextsOf(posts.back().body, "FaultCode"),
              (std::vector<std::string>{"9003", "9007"}));
    ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
    // One finished session means no diagnostic ran and no DIAGNOSTICS COMPLETE session followed.
    EXPECT_EQ(sim_->sessionsFinished(), 1u);
}

}  // namespace
}  // namespace halyard::test
