// Which device a run serves, against scripted devices that write their
// Inform as devices in the field do.
#include <gtest/gtest.h>

#include "../support/LoopbackHttpServer.h"
#include "../support/OperationRunFixture.h"
#include "../support/RecordingObserver.h"
#include "session/OperationRequests.h"

namespace halyard {
namespace {

using test::CpeEnvelope;
using test::RecordingObserver;
using test::ScriptedDevice;
using test::WaitFor;

constexpr const char* kNamesReply =
    "<cwmp:GetParameterNamesResponse><ParameterList><ParameterInfoStruct>"
    "<Name>InternetGatewayDevice.DeviceInfo.SerialNumber</Name><Writable>0</Writable>"
    "</ParameterInfoStruct></ParameterList></cwmp:GetParameterNamesResponse>";

// An Inform whose every element carries the prefix `p` (bound to the CWMP
// namespace), as some stacks write it.
std::string PrefixedInform(const std::string& p, const std::string& serial,
                           const std::string& event) {
    const std::string open = "<" + p + ":", close = "</" + p + ":";
    return "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:" +
           p + "=\"urn:dslforum-org:cwmp-1-2\"><soapenv:Header>" + open +
           "ID soapenv:mustUnderstand=\"1\">7</" + p + ":ID></soapenv:Header><soapenv:Body>" +
           open + "Inform>" + open + "DeviceId>" + open + "Manufacturer>Acme" + close +
           "Manufacturer>" + open + "OUI>00D09E" + close + "OUI>" + open +
           "ProductClass>VDSLGateway" + close + "ProductClass>" + open + "SerialNumber>" + serial +
           close + "SerialNumber>" + close + "DeviceId>" + open + "Event>" + open + "EventStruct>" +
           open + "EventCode>" + event + close + "EventCode>" + close + "EventStruct>" + close +
           "Event>" + close + "Inform></soapenv:Body></soapenv:Envelope>";
}

class DeviceIdentityRun : public test::OperationRunFixture {
  protected:
    void SetUp() override {
        OperationRunFixture::SetUp();
        identities_.clear();
    }
    std::unique_ptr<OperationRun> makeRun(bool listenOnly) {
        OperationEnvironment env{*logs_,
                                 results_,
                                 types_,
                                 [this](const std::string&) { return profile_; },
                                 [] { return std::string("http://127.0.0.1:1/"); },
                                 {},
                                 [this](std::uint16_t port) { acsPort_ = port; },
                                 {},
                                 [this](const std::string& device, const std::string& identity) {
                                     identities_.push_back(device + " " + identity);
                                 },
                                 [this](const HeardDevice& heard) {
                                     heard_.push_back(heard.identity + " " + heard.events);
                                 }};
        OperationRunOptions options{listenOnly, true};
        options.acceptPortZero = true;
        return std::make_unique<OperationRun>(env, options);
    }
    // A gateway that accepts every connection request, stored as the device's address.
    std::unique_ptr<test::LoopbackHttpServer> acceptConnectionRequests() {
        auto cpe = std::make_unique<test::LoopbackHttpServer>(
            [](MHD_Connection* connection, const test::SeenRequest&) {
                return test::LoopbackHttpServer::Reply(connection, 200, "ok");
            });
        profile_.CPEAddress = "127.0.0.1";
        profile_.CPEPort = std::to_string(cpe->port());
        return cpe;
    }
    void readSerial(OperationRun& run, std::shared_ptr<RecordingObserver> observer) {
        run.start(MakeCategoryRequest("InternetGatewayDevice.DeviceInfo.SerialNumber"), "dev",
                  std::move(observer));
    }

    std::vector<std::string> identities_;  // "device identity" given to keepDeviceIdentity
    std::vector<std::string> heard_;       // "identity events" given to keepHeardDevice
};

// A pinned device whose Inform uses another prefix throughout is known by
// the local names of its DeviceId and served.
TEST_F(DeviceIdentityRun, PinnedDeviceWithAnotherPrefixIsServed) {
    profile_.DeviceIdentity = "00D09E-VDSLGateway-ALPHA001";
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun(true);
    readSerial(*run, observer);
    ScriptedDevice device(acsUrl());
    test::WireReply reply;
    ASSERT_TRUE(informOnceListening(device, reply, PrefixedInform("c", "ALPHA001", "2 PERIODIC")));
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("InformResponse"), std::string::npos);
    EXPECT_EQ(reply.header("set-cookie").rfind("HalyardSession=", 0), 0u);
    const auto request = device.post("");
    EXPECT_NE(request.body.find("GetParameterNames"), std::string::npos) << request.body;
    run->stop();
    run->wait();
    EXPECT_NE(operationLog().find("Device: 00D09E-VDSLGateway-ALPHA001 (Acme) from 127.0.0.1, "
                                  "events 2 PERIODIC"),
              std::string::npos);
    EXPECT_EQ(heard_, (std::vector<std::string>{"00D09E-VDSLGateway-ALPHA001 2 PERIODIC"}));
    EXPECT_TRUE(identities_.empty());  // pinned already
}

// A device that accepts the connection request and never opens a session
// is told apart from one that refused it; the message stays as it was.
TEST_F(DeviceIdentityRun, SilentDeviceAfterAnAcceptedRequest) {
    const auto cpe = acceptConnectionRequests();
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun(false);
    readSerial(*run, observer);
    ASSERT_TRUE(WaitFor([&] {
        return test::ReadFileBytes(logs_->connectionLogPath()).find("Connection established.") !=
               std::string::npos;
    }));
    run->stopForTimeout(5);
    run->wait();
    EXPECT_EQ(run->result().kind, RunKind::TimedOut);
    EXPECT_EQ(run->result().message, "");
    EXPECT_EQ(run->result().connectionProblem, ConnectionProblem::NoSession);
    EXPECT_EQ(run->result().connectionAddress, "127.0.0.1:" + profile_.CPEPort);
}

// After a connection request, with nothing pinned, an Inform that does not
// answer it is left alone: its session ends cleanly with nothing asked, and
// a run that then times out names it.
TEST_F(DeviceIdentityRun, InformWithoutConnectionRequestEventIsLeftAlone) {
    const auto cpe = acceptConnectionRequests();
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun(false);
    readSerial(*run, observer);
    ScriptedDevice other(acsUrl());
    test::WireReply reply;
    ASSERT_TRUE(informOnceListening(other, reply, PrefixedInform("cwmp", "BETA002", "1 BOOT")));
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("<cwmp:InformResponse>"), std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find(">7</cwmp:ID>"), std::string::npos) << reply.body;
    // Its empty POST ends its session: nothing of the read reaches it.
    EXPECT_EQ(other.post("").status, 204);
    // Whatever else it sends in that session changes nothing either.
    EXPECT_EQ(other.post(CpeEnvelope("8", kNamesReply)).status, 204);
    run->stopForTimeout(5);
    run->wait();
    EXPECT_EQ(results_.rowCount(), 0u);
    EXPECT_EQ(run->result().kind, RunKind::TimedOut);
    EXPECT_EQ(run->result().message,
              "Error: No answer from \"dev\" within 5 seconds; another device informed and was "
              "left alone: 00D09E-VDSLGateway-BETA002 from 127.0.0.1.");
    EXPECT_EQ(run->result().connectionProblem, ConnectionProblem::None);
    EXPECT_NE(operationLog().find(
                  "Left alone: another device informed: 00D09E-VDSLGateway-BETA002 from 127.0.0.1"),
              std::string::npos);
    EXPECT_TRUE(identities_.empty());
    EXPECT_EQ(heard_, (std::vector<std::string>{"00D09E-VDSLGateway-BETA002 1 BOOT"}));
}

// The device that answers the connection request is served and pinned; the
// other one's session, on its own connection at the same time, is not.
TEST_F(DeviceIdentityRun, ConnectionRequestAnswerIsServedAndPinned) {
    const auto cpe = acceptConnectionRequests();
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun(false);
    readSerial(*run, observer);
    ScriptedDevice other(acsUrl());
    ScriptedDevice chosen(acsUrl());
    test::WireReply reply;
    ASSERT_TRUE(informOnceListening(other, reply, PrefixedInform("cwmp", "BETA002", "2 PERIODIC")));
    ASSERT_EQ(chosen.post(PrefixedInform("cwmp", "ALPHA001", "6 CONNECTION REQUEST")).status, 200);
    // Both empty POSTs come: only the chosen device is asked anything.
    EXPECT_EQ(other.post("").status, 204);
    const auto asked = chosen.post("");
    EXPECT_NE(asked.body.find("GetParameterNames"), std::string::npos) << asked.body;
    EXPECT_EQ(other.post("").status, 204);
    run->stop();
    run->wait();
    EXPECT_EQ(identities_, (std::vector<std::string>{"dev 00D09E-VDSLGateway-ALPHA001"}));
    EXPECT_EQ(run->result().leftAlone.size(), 1u);
}

// A device that keeps no connection open is known by the cookie its
// InformResponse set, even when another device's session came in between.
TEST_F(DeviceIdentityRun, SessionIsFollowedByItsCookieAcrossConnections) {
    profile_.DeviceIdentity = "00D09E-VDSLGateway-ALPHA001";
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun(true);
    readSerial(*run, observer);
    ScriptedDevice chosen(acsUrl());
    test::WireReply reply;
    ASSERT_TRUE(
        informOnceListening(chosen, reply, PrefixedInform("cwmp", "ALPHA001", "2 PERIODIC")));
    const std::string cookie =
        reply.header("set-cookie").substr(0, reply.header("set-cookie").find(';'));
    ScriptedDevice other(acsUrl());
    ASSERT_EQ(other.post(PrefixedInform("cwmp", "BETA002", "2 PERIODIC")).status, 200);
    // A new connection from the same address, with the chosen device's cookie.
    ScriptedDevice reconnected(acsUrl());
    const auto asked = reconnected.post("", {"Cookie: " + cookie});
    EXPECT_NE(asked.body.find("GetParameterNames"), std::string::npos) << asked.body;
    // Without it, a new connection's message belongs to the last Inform from
    // that address: the other device's, so it is not served.
    ScriptedDevice stranger(acsUrl());
    EXPECT_EQ(stranger.post("").status, 204);
    run->stop();
    run->wait();
}

}  // namespace
}  // namespace halyard
