// Each quirk switch of the simulator, as the ACS sees it on the wire.
#include <gtest/gtest.h>

#include <set>

#include "SimFixture.h"

namespace halyard::test {
namespace {

const std::string kIdHeader = "cwmp:ID SOAP-ENV:mustUnderstand=\"1\"";

using SimQuirks = SimFixture;

TEST_F(SimQuirks, KeepAliveByDefaultOneConnectionPerSession) {
    startSim();
    auto posts = runSession({GetNamesRequest("InternetGatewayDevice.Time.", "1")});
    ASSERT_EQ(posts.size(), 3u);
    for (const auto& post : posts) {
        EXPECT_EQ(post.clientPort, posts[0].clientPort);
        EXPECT_EQ(post.connection, "");
        EXPECT_EQ(post.transferEncoding, "");
    }
}

TEST_F(SimQuirks, NoKeepAliveOpensANewConnectionForEveryPost) {
    auto options = baseOptions();
    options.noKeepAlive = true;
    startSim(options);
    auto posts = runSession({GetNamesRequest("InternetGatewayDevice.Time.", "1")});
    ASSERT_EQ(posts.size(), 3u);
    std::set<std::uint16_t> ports;
    for (const auto& post : posts) {
        ports.insert(post.clientPort);
        EXPECT_EQ(post.connection, "close");
    }
    EXPECT_EQ(ports.size(), posts.size());
}

TEST_F(SimQuirks, CwmpPrefixIsUsedForEveryCwmpElement) {
    auto options = baseOptions();
    options.cwmpPrefix = "tr69";
    startSim(options);
    auto posts = runSession({GetNamesRequest("InternetGatewayDevice.Time.", "1")});
    ASSERT_EQ(posts.size(), 3u);
    const std::string& inform = posts[0].body;
    EXPECT_NE(inform.find("xmlns:tr69=\"urn:dslforum-org:cwmp-1-0\""), std::string::npos);
    EXPECT_NE(inform.find("<tr69:Inform>"), std::string::npos);
    EXPECT_NE(inform.find("<tr69:ID SOAP-ENV:mustUnderstand=\"1\">"), std::string::npos);
    EXPECT_NE(inform.find("arrayType=\"tr69:EventStruct[1]\""), std::string::npos);
    EXPECT_EQ(inform.find("cwmp:"), std::string::npos);
    EXPECT_NE(posts[2].body.find("<tr69:GetParameterNamesResponse>"), std::string::npos);
    EXPECT_NE(posts[2].body.find("tr69:ParameterInfoStruct[8]"), std::string::npos);
    EXPECT_EQ(posts[2].body.find("cwmp:"), std::string::npos);
}

TEST_F(SimQuirks, ChunkedBodiesSurviveAnAuthenticationRoundTrip) {
    acs_.requireBasic("acs", "pw");
    auto options = baseOptions();
    options.chunked = true;
    options.acsUsername = "acs";
    options.acsPassword = "pw";
    startSim(options);
    auto posts = runSession({GetNamesRequest("InternetGatewayDevice.Time.", "1")});
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].transferEncoding, "chunked");
    EXPECT_NE(posts[0].body.find("<cwmp:Inform>"), std::string::npos);
    EXPECT_TRUE(posts[0].body.ends_with("</SOAP-ENV:Envelope>\n"));
    EXPECT_EQ(posts[1].transferEncoding, "");  // the empty POST has nothing to chunk
    EXPECT_EQ(posts[2].transferEncoding, "chunked");
    EXPECT_EQ(AllTextsOf(posts[2].body, "Name").size(), 8u);
}

TEST_F(SimQuirks, FaultPathAnswers9005ForThatPathOnly) {
    auto options = baseOptions();
    const std::string path = "InternetGatewayDevice.Time.";
    options.faultPaths = {path, "InternetGatewayDevice.Time.NTPServer1"};
    startSim(options);
    auto posts = runSession({GetNamesRequest(path), GetValuesRequest(path),
                             SetRequest("InternetGatewayDevice.Time.NTPServer1", "xsd:string", "x"),
                             GetNamesRequest("InternetGatewayDevice.DeviceInfo.", "1")});
    ASSERT_EQ(posts.size(), 6u);
    EXPECT_EQ(AllTextsOf(posts[2].body, "FaultCode"), std::vector<std::string>{"9005"});
    EXPECT_EQ(AllTextsOf(posts[3].body, "FaultCode"), std::vector<std::string>{"9005"});
    EXPECT_EQ(AllTextsOf(posts[4].body, "FaultCode"), (std::vector<std::string>{"9003", "9005"}));
    EXPECT_NE(posts[5].body.find("<cwmp:GetParameterNamesResponse>"), std::string::npos);
}

TEST_F(SimQuirks, SlowReplyWaitsBeforeEachPost) {
    auto options = baseOptions();
    options.slowReplyMs = 150;
    startSim(options);
    acs_.script({GetNamesRequest("InternetGatewayDevice.Time.", "1")});
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(sim_->requestSession("6 CONNECTION REQUEST"));
    ASSERT_TRUE(sim_->waitForSessions(1, std::chrono::seconds(10)));
    auto posts = acs_.posts();
    ASSERT_EQ(posts.size(), 3u);
    // A lower bound only: the wait can make the device slower, never faster.
    EXPECT_GE(posts[0].arrived - started, std::chrono::milliseconds(150));
    for (std::size_t i = 1; i < posts.size(); ++i) {
        EXPECT_GE(posts[i].arrived - posts[i - 1].arrived, std::chrono::milliseconds(150));
    }
}

TEST_F(SimQuirks, NoCwmpIdLeavesTheHeaderOutOfRepliesOnly) {
    auto options = baseOptions();
    options.noCwmpId = true;
    startSim(options);
    auto posts = runSession({GetNamesRequest("InternetGatewayDevice.Time.", "1"),
                             GetValuesRequest("InternetGatewayDevice.NoSuchThing"),
                             AcsEnvelope("acs:Methods", "<cwmp:GetRPCMethods/>")});
    ASSERT_EQ(posts.size(), 5u);
    // The device's own request keeps its ID.
    EXPECT_EQ(TextOf(posts[0].body, kIdHeader), "cpe-1");
    for (std::size_t i = 2; i < posts.size(); ++i) {
        const std::string& reply = posts[i].body;
        EXPECT_EQ(reply.find("Header"), std::string::npos) << reply;
        EXPECT_EQ(reply.find(":ID"), std::string::npos) << reply;
        // The Body follows the Envelope's start tag directly.
        EXPECT_NE(reply.find("xmlns:cwmp=\"urn:dslforum-org:cwmp-1-0\">\n<SOAP-ENV:Body>"),
                  std::string::npos)
            << reply;
    }
    EXPECT_NE(posts[2].body.find("<cwmp:GetParameterNamesResponse>"), std::string::npos);
    EXPECT_EQ(TextOf(posts[3].body, "FaultCode"), "9005");
    EXPECT_NE(posts[4].body.find("<cwmp:GetRPCMethodsResponse>"), std::string::npos);
}

TEST_F(SimQuirks, CwmpNamespaceAndPrefixCombine) {
    struct Case {
        std::string prefix;
        std::string version;
    };
    const std::vector<Case> cases = {{"cwmp", "1-0"}, {"ns", "1-2"}, {"cwmp", "1-4"}};
    for (const auto& c : cases) {
        auto options = baseOptions();
        options.cwmpPrefix = c.prefix;
        options.cwmpNamespace = c.version;
        startSim(options);
        std::size_t before = acs_.posts().size();
        auto posts = runSession({GetNamesRequest("InternetGatewayDevice.Time.", "1"),
                                 GetValuesRequest("InternetGatewayDevice.Nothing")});
        ASSERT_EQ(posts.size(), before + 4);
        const std::string binding =
            "xmlns:" + c.prefix + "=\"urn:dslforum-org:cwmp-" + c.version + "\"";
        for (std::size_t i : {before, before + 2, before + 3}) {
            const std::string& body = posts[i].body;
            EXPECT_NE(body.find(binding), std::string::npos) << body;
            EXPECT_EQ(body.find("urn:dslforum-org:cwmp-"), body.rfind("urn:dslforum-org:cwmp-"))
                << "one CWMP namespace only";
        }
        EXPECT_NE(posts[before].body.find("<" + c.prefix + ":Inform>"), std::string::npos);
        EXPECT_NE(posts[before + 2].body.find("<" + c.prefix + ":GetParameterNamesResponse>"),
                  std::string::npos);
        EXPECT_NE(posts[before + 3].body.find("<" + c.prefix + ":Fault>"), std::string::npos);
        sim_->stop();
    }
}

}  // namespace
}  // namespace halyard::test
