// CWMP sessions of the simulated gateway against a scripted ACS.
#include <gtest/gtest.h>

#include "SimFixture.h"
#include "sim/DefaultModel.h"
#include "sim/RpcHandler.h"

namespace halyard::test {
namespace {

using SimSession = SimFixture;

// With an empty script the ACS answers the Inform and then closes the session, so runSession
// returns just the Inform and the device's empty POST. The Inform must carry the device identity,
// the single requested event and the parameters it reports, by name.
TEST_F(SimSession, InformCarriesDeviceIdEventAndParameters) {
    startSim();
    auto posts = runSession({});
    ASSERT_EQ(posts.size(), 2u);  // the Inform, then the empty POST closed with 204
    const std::string& inform = posts[0].body;
    EXPECT_NE(inform.find("<cwmp:Inform>"), std::string::npos);
    EXPECT_EQ(TextOf(inform, "Manufacturer"), "Corvane");
    EXPECT_EQ(TextOf(inform, "OUI"), "00A0C5");
    EXPECT_EQ(TextOf(inform, "SerialNumber"), "CV22000001");
    EXPECT_EQ(AllTextsOf(inform, "EventCode"), std::vector<std::string>{"6 CONNECTION REQUEST"});
    auto names = AllTextsOf(inform, "Name");
    // Only the presence of these Name entries is checked, not their order or values.
    EXPECT_NE(std::find(names.begin(), names.end(), "InternetGatewayDevice.DeviceSummary"),
              names.end());
    EXPECT_NE(
        std::find(names.begin(), names.end(), "InternetGatewayDevice.DeviceInfo.SoftwareVersion"),
        names.end());
    EXPECT_NE(inform.find(sim_->connectionRequestUrl()), std::string::npos);
    // The content type is compared byte for byte, the quotes around utf-8 included.
    EXPECT_EQ(posts[0].contentType, "text/xml; charset=\"utf-8\"");
    EXPECT_EQ(posts[1].body, "");
}

// posts[0] is the Inform and posts[1] the empty POST. The device's answers to the two scripted
// requests follow in script order, at posts[2] and posts[3].
TEST_F(SimSession, ReadSessionListsTheObjectThenEverythingBelowAndEchoesIds) {
    startSim();
    auto posts = runSession({GetNamesRequest("InternetGatewayDevice.DeviceInfo."),
                             GetValuesRequest("InternetGatewayDevice.DeviceInfo.")});
    ASSERT_EQ(posts.size(), 4u);
    const std::string& names = posts[2].body;
    EXPECT_NE(names.find("<cwmp:GetParameterNamesResponse>"), std::string::npos);
    // The tag is matched with its mustUnderstand attribute written exactly as the device emits it.
    // The value must be the ID echoed from the scripted request.
    EXPECT_EQ(TextOf(names, "cwmp:ID SOAP-ENV:mustUnderstand=\"1\""), "acs:GetNames");
    auto listed = AllTextsOf(names, "Name");
    ASSERT_FALSE(listed.empty());
    // Without a next-level argument the listing starts with the object itself and reaches at least
    // two levels down, to the instance VendorConfigFile.1.
    EXPECT_EQ(listed.front(), "InternetGatewayDevice.DeviceInfo.");
    EXPECT_NE(std::find(listed.begin(), listed.end(),
                        "InternetGatewayDevice.DeviceInfo.VendorConfigFile.1."),
              listed.end());
    // No listed entry may fall outside the requested subtree.
    for (const auto& name : listed)
        EXPECT_TRUE(name.starts_with("InternetGatewayDevice.DeviceInfo."));

    const std::string& values = posts[3].body;
    EXPECT_EQ(TextOf(values, "cwmp:ID SOAP-ENV:mustUnderstand=\"1\""), "acs:GetValues");
    // Values come only for leaf parameters. With, say, 25 listed names, the values reply must hold
    // 22.
    auto valueNames = AllTextsOf(values, "Name");
    // DeviceInfo., VendorConfigFile. and VendorConfigFile.1. are objects: no values.
    EXPECT_EQ(valueNames.size() + 3, listed.size());
    EXPECT_NE(values.find("<Name>InternetGatewayDevice.DeviceInfo.SoftwareVersion</Name>"
                          "<Value xsi:type=\"xsd:string\">2.4.7</Value>"),
              std::string::npos);
    // The arrayType count must equal the number of structs written, so 22 names give
    // "ParameterValueStruct[22]".
    EXPECT_NE(values.find("ParameterValueStruct[" + std::to_string(valueNames.size()) + "]"),
              std::string::npos);
}

// Each case runs one session against the same simulator, and acs_.posts() keeps every POST from
// earlier sessions, so offsets start from before. A next-level of "1" or "true" gives only direct
// children, in the order shown, so Hosts. lists Host. but none of its instances. A full parameter
// name is answered only with a false flag, and a non-boolean flag is faulted just like that case.
TEST_F(SimSession, GetParameterNamesForms) {
    startSim();
    struct Case {
        std::string path;
        std::string nextLevel;
        std::vector<std::string> expectedNames;
        std::string faultCode;
    };
    const std::vector<Case> cases = {
        {"InternetGatewayDevice.Time.",
         "1",
         {"InternetGatewayDevice.Time.Enable", "InternetGatewayDevice.Time.Status",
          "InternetGatewayDevice.Time.NTPServer1", "InternetGatewayDevice.Time.NTPServer2",
          "InternetGatewayDevice.Time.CurrentLocalTime", "InternetGatewayDevice.Time.LocalTimeZone",
          "InternetGatewayDevice.Time.LocalTimeZoneName",
          "InternetGatewayDevice.Time.DaylightSavingsUsed"},
         ""},
        {"InternetGatewayDevice.LANDevice.1.Hosts.",
         "true",
         {"InternetGatewayDevice.LANDevice.1.Hosts.HostNumberOfEntries",
          "InternetGatewayDevice.LANDevice.1.Hosts.Host."},
         ""},
        {"InternetGatewayDevice.DeviceInfo.SerialNumber",
         "0",
         {"InternetGatewayDevice.DeviceInfo.SerialNumber"},
         ""},
        {"InternetGatewayDevice.DeviceInfo.SerialNumber", "1", {}, "9003"},
        {"InternetGatewayDevice.NoSuchThing.", "0", {}, "9005"},
        {"InternetGatewayDevice.DeviceInfo.", "maybe", {}, "9003"},
    };
    for (const auto& c : cases) {
        std::size_t before = acs_.posts().size();
        auto posts = runSession({GetNamesRequest(c.path, c.nextLevel)});
        // Each session adds three POSTs: the Inform, the empty POST and the single reply.
        ASSERT_EQ(posts.size(), before + 3) << c.path;
        const std::string& reply = posts[before + 2].body;
        // An empty fault code marks success, and then the listed names must match exactly, order
        // included.
        if (c.faultCode.empty()) {
            EXPECT_EQ(AllTextsOf(reply, "Name"), c.expectedNames) << c.path;
        } else {
            EXPECT_NE(reply.find("<cwmp:Fault>"), std::string::npos) << c.path;
            EXPECT_EQ(TextOf(reply, "FaultCode"), c.faultCode) << c.path;
        }
    }
}

// Successful cases answer with Status 0. Failing ones expect an outer 9003 plus a per-parameter
// code: 9005 for an unknown name or an object path with a trailing dot, 9007 for text that does
// not parse as the declared type ("eleven" and "-1" as unsignedInt, "1.5" as int, "yes" as
// boolean), and 9008 for SerialNumber.
TEST_F(SimSession, SetParameterValuesSuccessAndFaults) {
    startSim();
    struct Case {
        std::string name;
        std::string type;
        std::string value;
        std::string innerFault;  // "" for success
    };
    // The SSID value is XML-escaped in the request, and the model stores it unescaped, as checked
    // after the loop.
    const std::vector<Case> cases = {
        {"InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.SSID", "xsd:string",
         "Guest &amp; Co", ""},
        {"InternetGatewayDevice.Time.NTPServer2", "xsd:string", " ", ""},
        {"InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.Channel", "xsd:unsignedInt", "11",
         ""},
        {"InternetGatewayDevice.NoSuch.Parameter", "xsd:string", "x", "9005"},
        {"InternetGatewayDevice.DeviceInfo.", "xsd:string", "x", "9005"},
        {"InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.Channel", "xsd:unsignedInt",
         "eleven", "9007"},
        {"InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.Channel", "xsd:unsignedInt", "-1",
         "9007"},
        {"InternetGatewayDevice.LANDevice.1.LANHostConfigManagement.DHCPLeaseTime", "xsd:int",
         "1.5", "9007"},
        {"InternetGatewayDevice.Time.Enable", "xsd:boolean", "yes", "9007"},
        {"InternetGatewayDevice.DeviceInfo.SerialNumber", "xsd:string", "X", "9008"},
    };
    for (const auto& c : cases) {
        std::size_t before = acs_.posts().size();
        auto posts = runSession({SetRequest(c.name, c.type, c.value)});
        ASSERT_EQ(posts.size(), before + 3) << c.name;
        const std::string& reply = posts[before + 2].body;
        // The ID is echoed whether the set succeeds or faults.
        EXPECT_EQ(TextOf(reply, "cwmp:ID SOAP-ENV:mustUnderstand=\"1\""), "acs:SetParameter");
        if (c.innerFault.empty()) {
            EXPECT_EQ(TextOf(reply, "Status"), "0") << c.name;
            continue;
        }
        // The outer code comes first, then the code for the offending parameter, which
        // ParameterName names.
        EXPECT_EQ(AllTextsOf(reply, "FaultCode"), (std::vector<std::string>{"9003", c.innerFault}))
            << c.name << " = " << c.value;
        EXPECT_EQ(TextOf(reply, "ParameterName"), c.name);
    }
    // Only the successful sets stick: Channel stays 11 even though later sessions tried "eleven"
    // and "-1".
    EXPECT_EQ(sim_->parameterValue("InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.SSID"),
              "Guest & Co");
    EXPECT_EQ(sim_->parameterValue("InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.Channel"),
              "11");
    EXPECT_EQ(sim_->parameterValue("InternetGatewayDevice.ManagementServer.ParameterKey"), "null");
    // A value of a single space is stored without trimming.
    EXPECT_EQ(sim_->parameterValue("InternetGatewayDevice.Time.NTPServer2"), " ");
}

// There are five POSTs: the Inform, the empty POST and three replies. The model keeps the
// passphrase, but reading PreSharedKey.1. returns KeyPassphrase with an empty value, while an
// ordinary parameter such as SSID still reads back its value.
TEST_F(SimSession, SecretsAreStoredButReadBackEmpty) {
    startSim();
    const std::string wlan = "InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.";
    auto posts =
        runSession({SetRequest(wlan + "PreSharedKey.1.KeyPassphrase", "xsd:string", "hunter22"),
                    GetValuesRequest(wlan + "PreSharedKey.1."), GetValuesRequest(wlan + "SSID")});
    ASSERT_EQ(posts.size(), 5u);
    EXPECT_EQ(sim_->parameterValue(wlan + "PreSharedKey.1.KeyPassphrase"), "hunter22");
    // The whole reply body is searched, so the secret may appear nowhere in it.
    EXPECT_EQ(posts[3].body.find("hunter22"), std::string::npos);
    EXPECT_NE(posts[3].body.find("KeyPassphrase</Name><Value xsi:type=\"xsd:string\"></Value>"),
              std::string::npos);
    EXPECT_NE(posts[4].body.find(">Corvane-3456</Value>"), std::string::npos);
}

// The first struct is valid; the second gives "perhaps" for a boolean. The fault lists 9003 then
// 9007, and NTPServer1 must keep its earlier value, so no struct of a faulted request is applied.
TEST_F(SimSession, AFaultyStructLeavesTheOtherValuesUnchanged) {
    startSim();
    std::string request =
        AcsEnvelope("acs:SetParameter",
                    "<cwmp:SetParameterValues><ParameterList "
                    "SOAP-ENC:arrayType=\"cwmp:ParameterValueStruct[2]\">"
                    "<ParameterValueStruct><Name>InternetGatewayDevice.Time.NTPServer1</Name>"
                    "<Value xsi:type=\"xsd:string\">ntp.example.org</Value></ParameterValueStruct>"
                    "<ParameterValueStruct><Name>InternetGatewayDevice.Time.Enable</Name>"
                    "<Value xsi:type=\"xsd:boolean\">perhaps</Value></ParameterValueStruct>"
                    "</ParameterList><ParameterKey>k</ParameterKey></cwmp:SetParameterValues>");
    auto posts = runSession({request});
    EXPECT_EQ(AllTextsOf(posts.back().body, "FaultCode"),
              (std::vector<std::string>{"9003", "9007"}));
    EXPECT_EQ(sim_->parameterValue("InternetGatewayDevice.Time.NTPServer1"), "pool.ntp.org");
}

// GetRPCMethods answers with method names in string elements. GetQueuedTransfers is refused with
// 9000 and a fixed fault string, and that fault is still posted as the fourth POST.
TEST_F(SimSession, GetRpcMethodsAndUnknownMethod) {
    startSim();
    auto posts =
        runSession({AcsEnvelope("acs:x", "<cwmp:GetRPCMethods></cwmp:GetRPCMethods>"),
                    AcsEnvelope("acs:y", "<cwmp:GetQueuedTransfers></cwmp:GetQueuedTransfers>")});
    ASSERT_EQ(posts.size(), 4u);
    auto methods = AllTextsOf(posts[2].body, "string");
    EXPECT_NE(std::find(methods.begin(), methods.end(), "GetParameterNames"), methods.end());
    EXPECT_EQ(TextOf(posts[3].body, "FaultCode"), "9000");
    EXPECT_EQ(TextOf(posts[3].body, "FaultString"), "Method not supported");
}

// Bodies that are not well-formed XML or not a SOAP envelope, including an ID holding raw markup
// characters, end the session with an error and leave only the Inform and the empty POST. A
// well-formed envelope whose body is empty, missing or lacks the RPC's arguments is answered with
// a 9003 fault instead.
TEST_F(SimSession, MalformedAcsMessagesNeverCrashTheDevice) {
    startSim();
    struct Case {
        std::string body;
        std::string expectedFault;  // "" when the device ends the session
    };
    const std::vector<Case> cases = {
        {"this is not xml", ""},
        {"<SOAP-ENV:Envelope><SOAP-ENV:Body><cwmp:GetParameterNames>", ""},
        {"<html><body>hello</body></html>", ""},
        {AcsEnvelope("a", ""), "9003"},
        {"<SOAP-ENV:Envelope><SOAP-ENV:Header/></SOAP-ENV:Envelope>", "9003"},
        {AcsEnvelope("a", "<cwmp:GetParameterValues></cwmp:GetParameterValues>"), "9003"},
        {AcsEnvelope("a", "<cwmp:SetParameterValues></cwmp:SetParameterValues>"), "9003"},
        {AcsEnvelope("a", "<cwmp:GetParameterNames></cwmp:GetParameterNames>"), "9003"},
        {AcsEnvelope("<&>", "<cwmp:Reboot/>"), ""},
    };
    for (const auto& c : cases) {
        std::size_t before = acs_.posts().size();
        // Waiting for idle first means the new script is read only by the session requested below.
        ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
        acs_.script({c.body});
        // The finished count is read before the request, so the wait below is for exactly one more
        // session.
        std::size_t sessions = sim_->sessionsFinished();
        ASSERT_TRUE(sim_->requestSession("6 CONNECTION REQUEST"));
        ASSERT_TRUE(sim_->waitForSessions(sessions + 1, std::chrono::seconds(10)));
        auto posts = acs_.posts();
        if (c.expectedFault.empty()) {
            EXPECT_NE(sim_->lastSessionError(), "") << c.body;
            EXPECT_EQ(posts.size(), before + 2) << c.body;
        } else {
            ASSERT_EQ(posts.size(), before + 3) << c.body;
            EXPECT_EQ(TextOf(posts.back().body, "FaultCode"), c.expectedFault) << c.body;
        }
    }
}

// The sink is called from the simulator's own thread, hence the mutex around the shared vector.
// The first logged line names the session's event in parentheses, and the last gives why the
// session failed.
TEST_F(SimSession, TheReasonForEndingASessionIsLoggedWhenVerbose) {
    auto options = baseOptions();
    options.verbose = true;
    std::vector<std::string> lines;
    std::mutex linesMutex;
    options.logSink = [&](const std::string& line) {
        std::lock_guard lock(linesMutex);
        lines.push_back(line);
    };
    startSim(options);
    acs_.script({"<<<garbage"});
    ASSERT_TRUE(sim_->requestSession("6 CONNECTION REQUEST"));
    ASSERT_TRUE(sim_->waitForSessions(1, std::chrono::seconds(10)));
    sim_->stop();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("(6 CONNECTION REQUEST)"), std::string::npos) << lines.front();
    EXPECT_EQ(lines.back(), "session failed: the ACS message is not well-formed XML");
}

// An ID that arrives already escaped must be echoed with the same escapes, neither decoded to a
// raw & and < nor escaped twice.
TEST_F(SimSession, TheEchoedIdIsEscaped) {
    startSim();
    auto posts = runSession({AcsEnvelope("a&amp;b&lt;c", "<cwmp:GetRPCMethods/>")});
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_NE(posts[2].body.find(">a&amp;b&lt;c</cwmp:ID>"), std::string::npos);
}

// runOneSession takes event and command-key pairs, blocks up to the timeout, and reports failure
// through its return value and the error string. Both events of the first call go into one Inform.
TEST_F(SimSession, RunOneSessionWaitsForTheSessionAndReportsItsOutcome) {
    startSim();
    std::string error;
    EXPECT_TRUE(
        sim_->runOneSession({{"1 BOOT", ""}, {"M Reboot", "k"}}, std::chrono::seconds(10), &error))
        << error;
    ASSERT_EQ(acs_.informs().size(), 1u);
    EXPECT_EQ(AllTextsOf(acs_.informs()[0].body, "EventCode"),
              (std::vector<std::string>{"1 BOOT", "M Reboot"}));

    acs_.script({"not xml"});
    EXPECT_FALSE(sim_->runOneSession({{"1 BOOT", ""}}, std::chrono::seconds(10), &error));
    EXPECT_EQ(error, "the ACS message is not well-formed XML");
    // A failed session keeps its lasting events for the next one.
    EXPECT_TRUE(sim_->runOneSession({}, std::chrono::seconds(10), &error)) << error;
    // informs().back() is the third Inform. With no new events requested it still lists "1 BOOT"
    // from the failed call, and "M Reboot" from the first, successful call does not come back.
    EXPECT_EQ(AllTextsOf(acs_.informs().back().body, "EventCode"),
              std::vector<std::string>{"1 BOOT"});
}

// With a one-second period the first Inform arrives without any requestSession call, and its only
// event is "2 PERIODIC".
TEST_F(SimSession, PeriodicSessionsStartByThemselves) {
    auto options = baseOptions();
    options.periodicSeconds = 1;
    startSim(options);
    ASSERT_TRUE(acs_.waitFor([&] { return acs_.informs().size() >= 1; }));
    EXPECT_EQ(AllTextsOf(acs_.informs()[0].body, "EventCode"),
              std::vector<std::string>{"2 PERIODIC"});
}

// AnswerAcsRequest is driven directly, without a session, with every prefix of three requests,
// from the empty string up to the whole text. Each call must return a reply or fill why. No
// prefix, the complete Download included, may leave a transfer recorded in after.
TEST(SimRpcHandler, EveryPrefixOfARequestIsAnsweredOrRefusedWithoutCrashing) {
    DataModel model = BuildDefaultModel();
    SimOptions options;
    AfterSession after;
    RpcContext context{model, options, after, nullptr};
    const std::string requests[] = {
        SetRequest("InternetGatewayDevice.Time.NTPServer1", "xsd:string", "a&amp;b"),
        GetValuesRequest("InternetGatewayDevice.Time."),
        AcsEnvelope("d",
                    "<cwmp:Download><CommandKey>1</CommandKey><URL>ftp://x</URL>"
                    "</cwmp:Download>"),
    };
    for (const auto& request : requests) {
        for (std::size_t size = 0; size <= request.size(); ++size) {
            std::string why;
            auto reply = AnswerAcsRequest(std::string_view(request).substr(0, size), context, &why);
            EXPECT_TRUE(reply || !why.empty());
        }
    }
    EXPECT_TRUE(after.transfers.empty());
}

// The ACS requires Basic credentials, and each of the three POSTs, the first Inform included, must
// carry a Basic Authorization header.
TEST_F(SimSession, AnswersTheAcsBasicChallengeWithItsCredentials) {
    acs_.requireBasic("acsuser", "acspass");
    auto options = baseOptions();
    options.acsUsername = "acsuser";
    options.acsPassword = "acspass";
    startSim(options);
    auto posts = runSession({GetNamesRequest("InternetGatewayDevice.Time.", "1")});
    ASSERT_EQ(posts.size(), 3u);
    for (const auto& post : posts) EXPECT_TRUE(post.authorization.starts_with("Basic "));
}

TEST_F(SimSession, WrongAcsCredentialsEndTheSession) {
    acs_.requireBasic("acsuser", "acspass");
    auto options = baseOptions();
    options.acsUsername = "acsuser";
    options.acsPassword = "wrong";
    startSim(options);
    ASSERT_TRUE(sim_->requestSession("6 CONNECTION REQUEST"));
    ASSERT_TRUE(sim_->waitForSessions(1, std::chrono::seconds(10)));
    // The session error must mention the 401 status, and the ACS's recorded posts must stay empty.
    EXPECT_NE(sim_->lastSessionError().find("401"), std::string::npos);
    EXPECT_TRUE(acs_.posts().empty());
}

}  // namespace
}  // namespace halyard::test
