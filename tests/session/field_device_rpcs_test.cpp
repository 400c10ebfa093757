// The new RPCs against a scripted device that answers as devices in the
// field do: its own namespace prefix, no cwmp:ID in its replies, a fault for
// an RPC it does not support, and replies no device should send.
#include <gtest/gtest.h>

#include "../support/OperationRunFixture.h"
#include "../support/RecordingObserver.h"
#include "session/OperationRequests.h"

namespace halyard {
namespace {

using test::RecordingObserver;
using test::ScriptedDevice;
using test::WaitFor;

constexpr const char* kBranch = "InternetGatewayDevice.DeviceInfo.";
const std::string kName = std::string(kBranch) + "ProvisioningCode";
const std::string kPortMapping =
    "InternetGatewayDevice.WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.PortMapping.";

// A message of a device that binds "ns" to a later CWMP namespace and,
// with `id` empty, sends no SOAP Header at all.
std::string NsEnvelope(const std::string& id, const std::string& body) {
    const std::string header =
        id.empty() ? std::string()
                   : "<s:Header><ns:ID s:mustUnderstand=\"1\">" + id + "</ns:ID></s:Header>";
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:ns=\"urn:dslforum-org:cwmp-1-2\">" +
           header + "<s:Body>" + body + "</s:Body></s:Envelope>";
}

std::string NsFault(const std::string& code, const std::string& text,
                    const std::string& extra = {}) {
    return NsEnvelope("",
                      "<s:Fault><faultcode>Client</faultcode><faultstring>CWMP fault"
                      "</faultstring><detail><ns:Fault><FaultCode>" +
                          code + "</FaultCode><FaultString>" + text + "</FaultString>" + extra +
                          "</ns:Fault></detail></s:Fault>");
}

class FieldDeviceRpcs : public test::OperationRunFixture {
  protected:
    // Starts the run, opens the device's session; the reply to its empty POST.
    test::WireReply start(const OperationRequest& request, ScriptedDevice& device) {
        run_ = makeRun(OperationRunOptions{true, true});
        run_->start(request, "dev", observer_);
        device.setUrl(acsUrl());
        test::WireReply reply;
        EXPECT_TRUE(informOnceListening(device, reply, NsEnvelope("1", "<ns:Inform></ns:Inform>")));
        return device.post("");
    }
    RunResult finish() {
        EXPECT_TRUE(WaitFor([&] { return run_->finished(); }));
        run_->wait();
        return run_->result();
    }

    std::shared_ptr<RecordingObserver> observer_ = std::make_shared<RecordingObserver>();
    std::unique_ptr<OperationRun> run_;
};

// A device without GetParameterAttributes says so with fault 9000; the
// operator reads that, not a silent empty list.
TEST_F(FieldDeviceRpcs, AttributesRefusedWithMethodNotSupported) {
    ScriptedDevice device("");
    const auto request = start(MakeGetAttributesRequest(kBranch), device);
    EXPECT_NE(request.body.find("<cwmp:GetParameterAttributes>"), std::string::npos);
    EXPECT_EQ(device.post(NsFault("9000", "Method not supported")).status, 204);
    const RunResult result = finish();
    EXPECT_EQ(result.kind, RunKind::Fault);
    EXPECT_EQ(result.message, "Fault: Method not supported (9000)");
    EXPECT_EQ(observer_->messages(), std::vector<std::string>{result.message});
    EXPECT_EQ(results_.rowCount(), 0u);
}

// A read with attributes from a device that echoes no cwmp:ID: each reply is
// known by its element, and the rows carry value and notification together.
TEST_F(FieldDeviceRpcs, ReadWithAttributesWithoutIds) {
    ScriptedDevice device("");
    auto reply = start(MakeReadWithAttributesRequest(kBranch), device);
    reply = device.post(NsEnvelope(
        "", "<ns:GetParameterNamesResponse><ParameterList><ParameterInfoStruct><Name>" + kName +
                "</Name><Writable>1</Writable></ParameterInfoStruct></ParameterList>"
                "</ns:GetParameterNamesResponse>"));
    reply = device.post(NsEnvelope(
        "", "<ns:GetParameterValuesResponse><ParameterList><ParameterValueStruct><Name>" + kName +
                "</Name><Value>lab</Value></ParameterValueStruct></ParameterList>"
                "</ns:GetParameterValuesResponse>"));
    EXPECT_NE(reply.body.find("<cwmp:GetParameterAttributes>"), std::string::npos);
    reply = device.post(NsEnvelope(
        "",
        "<ns:GetParameterAttributesResponse><ParameterList>"
        "<ParameterAttributeStruct><Name>" +
            std::string(kBranch) +
            "</Name><Notification>0</Notification><AccessList/></ParameterAttributeStruct>"
            "<ParameterAttributeStruct><Name>" +
            kName +
            "</Name><Notification>1</Notification><AccessList><string>Subscriber</string>"
            "<string>Vendor</string></AccessList></ParameterAttributeStruct>"
            "<ParameterAttributeStruct><Name>" +
            kBranch +
            "Odd</Name><Notification>-3</Notification></ParameterAttributeStruct>"
            "</ParameterList></ns:GetParameterAttributesResponse>"));
    EXPECT_EQ(reply.status, 204);
    EXPECT_EQ(finish().kind, RunKind::Success);
    ASSERT_EQ(results_.rowCount(), 1u);
    EXPECT_EQ(results_.row(0), (ResultRow{kName, "lab", true, "passive", "Subscriber, Vendor"}));
    EXPECT_NE(operationLog().find("Receiving CPE Get Parameter Attributes Response message"),
              std::string::npos);
}

// The instance number is the device's word; one that is no unsignedInt of
// 1 or more is told as such, cut short, never taken as a number.
TEST_F(FieldDeviceRpcs, AddObjectInstanceNumbers) {
    struct Case {
        std::string number;
        std::optional<std::uint32_t> instance;
        std::string message;
    };
    const std::string bad = "Fault: The device added an object under " + kPortMapping +
                            " but gave no valid instance number (\"";
    const std::vector<Case> cases = {
        {"4294967295", 4294967295u,
         "Success: Added instance 4294967295: " + kPortMapping + "4294967295."},
        {" 7 ", 7u, "Success: Added instance 7: " + kPortMapping + "7."},
        {"4294967296", std::nullopt, bad + "4294967296\")."},
        {"-1", std::nullopt, bad + "-1\")."},
        {"0", std::nullopt, bad + "0\")."},
        {"", std::nullopt, bad + "\")."},
        {std::string(5000, '9'), std::nullopt, bad + std::string(40, '9') + "...\")."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.substr(0, 20));
        ScriptedDevice device("");
        const auto request = start(MakeAddObjectRequest(kPortMapping), device);
        EXPECT_NE(request.body.find("<ObjectName>" + kPortMapping + "</ObjectName>"),
                  std::string::npos);
        EXPECT_EQ(device
                      .post(NsEnvelope("", "<ns:AddObjectResponse><InstanceNumber>" + c.number +
                                               "</InstanceNumber><Status>0</Status>"
                                               "</ns:AddObjectResponse>"))
                      .status,
                  204);
        const RunResult result = finish();
        EXPECT_EQ(result.instanceNumber, c.instance);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.kind, c.instance ? RunKind::Success : RunKind::Fault);
    }
}

// A method list far longer than any device's is cut, and the operator told.
TEST_F(FieldDeviceRpcs, HugeMethodListIsCut) {
    ScriptedDevice device("");
    start(MakeRpcMethodsRequest(), device);
    std::string methods;
    for (int i = 0; i < 5000; ++i) methods += "<string>Method" + std::to_string(i) + "</string>";
    methods += "<string>Method0</string>";  // listed twice: one row
    EXPECT_EQ(device
                  .post(NsEnvelope("", "<ns:GetRPCMethodsResponse><MethodList>" + methods +
                                           "</MethodList></ns:GetRPCMethodsResponse>"))
                  .status,
              204);
    const RunResult result = finish();
    EXPECT_EQ(results_.rowCount(), 1024u);
    EXPECT_EQ(results_.row(1023).name, "Method1023");
    EXPECT_EQ(result.message, "Success: The device lists 5000 methods; the first 1024 are shown.");
}

// Several values refused at once: the message names each, and no row
// takes a value that was not set.
TEST_F(FieldDeviceRpcs, RefusedValuesAreNamed) {
    results_.appendRow(kName, "old");
    ScriptedDevice device("");
    const auto request = start(MakeSetValuesRequest({{kName, "xsd:string", "new"},
                                                     {"InternetGatewayDevice.X", "xsd:int", "1"}}),
                               device);
    EXPECT_NE(request.body.find("cwmp:ParameterValueStruct[2]"), std::string::npos);
    std::string refusals;
    for (int i = 0; i < 12; ++i) {
        refusals += "<SetParameterValuesFault><ParameterName>P" + std::to_string(i) +
                    "</ParameterName><FaultCode>9007</FaultCode><FaultString>Invalid parameter "
                    "value</FaultString></SetParameterValuesFault>";
    }
    EXPECT_EQ(device.post(NsFault("9003", "Invalid arguments", refusals)).status, 204);
    const RunResult result = finish();
    std::string expected = "Fault: Invalid arguments (9003). Refused: ";
    for (int i = 0; i < 10; ++i) {
        expected += (i ? "; P" : "P") + std::to_string(i) + ": Invalid parameter value (9007)";
    }
    EXPECT_EQ(result.message, expected + "; and 2 more");
    EXPECT_EQ(results_.row(0).value, "old");
}

// Replies to RPCs the run never sent are unknown messages: no rows, no
// instance number, and the asked-for RPC is sent again.
TEST_F(FieldDeviceRpcs, RepliesNotAskedForChangeNothing) {
    ScriptedDevice device("");
    const auto asked = start(MakeScheduleInformRequest(60), device);
    for (const std::string& body :
         {std::string("<ns:AddObjectResponse><InstanceNumber>5</InstanceNumber><Status>0"
                      "</Status></ns:AddObjectResponse>"),
          std::string("<ns:GetRPCMethodsResponse><MethodList><string>Reboot</string>"
                      "</MethodList></ns:GetRPCMethodsResponse>")}) {
        EXPECT_EQ(device.post(NsEnvelope("", body)).body, asked.body);
    }
    EXPECT_EQ(device.post(NsEnvelope("", "<ns:ScheduleInformResponse/>")).status, 204);
    const RunResult result = finish();
    EXPECT_EQ(result.message, "Success: The device will inform in 60 seconds.");
    EXPECT_FALSE(result.instanceNumber);
    EXPECT_EQ(results_.rowCount(), 0u);
}

}  // namespace
}  // namespace halyard
