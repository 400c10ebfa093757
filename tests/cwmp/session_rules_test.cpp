#include <gtest/gtest.h>

#include "cwmp/SessionState.h"

namespace halyard {
namespace {

TEST(PendingRule, FollowsPriorityOrder) {
    struct Case {
        const char* what;
        void (*fill)(SessionState&);
        PendingRpc expected;
    };
    const Case cases[] = {
        {"nothing asked", [](SessionState&) {}, PendingRpc::None},
        {"read, no reply yet", [](SessionState& s) { s.parameterPath = "A."; },
         PendingRpc::GetParameterNames},
        {"read, names replied",
         [](SessionState& s) {
             s.parameterPath = "A.";
             s.namesReplied = true;
         },
         PendingRpc::GetParameterValues},
        {"read, both replied",
         [](SessionState& s) {
             s.parameterPath = "A.";
             s.namesReplied = s.valuesReplied = true;
         },
         PendingRpc::None},
        {"set", [](SessionState& s) { s.setName = "A.B"; }, PendingRpc::SetParameterValues},
        {"ping", [](SessionState& s) { s.pingRequest = "<x/>"; }, PendingRpc::SetPing},
        {"ping replied",
         [](SessionState& s) {
             s.pingRequest = "<x/>";
             s.pingSetReplied = true;
         },
         PendingRpc::None},
        {"download", [](SessionState& s) { s.downloadRequest = "<x/>"; }, PendingRpc::Download},
        {"upload", [](SessionState& s) { s.uploadRequest = "<x/>"; }, PendingRpc::Upload},
        {"factory reset", [](SessionState& s) { s.factoryReset = 1; }, PendingRpc::FactoryReset},
        {"reboot", [](SessionState& s) { s.reboot = 1; }, PendingRpc::Reboot},
        {"read with attributes, values replied",
         [](SessionState& s) {
             s.parameterPath = s.attributesPath = "A.";
             s.namesReplied = s.valuesReplied = true;
         },
         PendingRpc::GetParameterAttributes},
        {"attributes alone", [](SessionState& s) { s.attributesPath = "A.B"; },
         PendingRpc::GetParameterAttributes},
        {"several values",
         [](SessionState& s) {
             s.setValues = {{"A.B", "xsd:int", "1"}};
         },
         PendingRpc::SetParameterValues},
        {"several values replied",
         [](SessionState& s) {
             s.setValues = {{"A.B", "xsd:int", "1"}};
             s.setReplied = true;
         },
         PendingRpc::None},
        {"set attributes", [](SessionState& s) { s.setAttributes = {AttributeChange{"A.B"}}; },
         PendingRpc::SetParameterAttributes},
        {"add object", [](SessionState& s) { s.addObjectPath = "A."; }, PendingRpc::AddObject},
        {"delete object", [](SessionState& s) { s.deleteObjectPath = "A.1."; },
         PendingRpc::DeleteObject},
        {"methods", [](SessionState& s) { s.getRpcMethods = 1; }, PendingRpc::GetRPCMethods},
        {"methods replied",
         [](SessionState& s) {
             s.getRpcMethods = 1;
             s.rpcMethodsReplied = true;
         },
         PendingRpc::None},
        {"schedule inform", [](SessionState& s) { s.scheduleInformDelay = "5"; },
         PendingRpc::ScheduleInform},
        {"traceroute", [](SessionState& s) { s.traceRouteRequest = "<x/>"; },
         PendingRpc::SetTraceRoute},
        {"reboot replied",
         [](SessionState& s) {
             s.reboot = 1;
             s.rebootReplied = true;
         },
         PendingRpc::None},
    };
    for (const auto& c : cases) {
        SessionState s;
        c.fill(s);
        EXPECT_EQ(FindPendingRpc(s), c.expected) << c.what;
    }
}

TEST(TransferRule, OnlyMatchingCommandKeyCompletes) {
    SessionState s;
    s.downloadRequest = "<cwmp:Download/>";
    s.expectedCommandKey = "K1";
    ApplyTransferComplete(s, "k1");
    EXPECT_FALSE(s.transferCompleted);
    EXPECT_TRUE(ShouldAwaitNextSession(s));
    ApplyTransferComplete(s, "K1");
    EXPECT_TRUE(s.transferCompleted);
    EXPECT_FALSE(ShouldAwaitNextSession(s));
}

// Only a transfer this run sent can be completed: with no Download or Upload
// sent, no key matches, not even an empty one.
TEST(TransferRule, OnlyATransferThisRunSentCompletes) {
    const struct {
        const char* what;
        std::optional<std::string> sentKey;
        std::string reportedKey;
        bool completes;
    } cases[] = {
        {"nothing sent, empty key", std::nullopt, "", false},
        {"nothing sent, some key", std::nullopt, "K1", false},
        {"sent with an empty key, empty key", std::string(), "", true},
        {"sent with an empty key, other key", std::string(), "K1", false},
        {"sent K1, empty key", std::string("K1"), "", false},
        {"sent K1, K1", std::string("K1"), "K1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionState s;
        s.expectedCommandKey = c.sentKey;
        EXPECT_EQ(ApplyTransferComplete(s, c.reportedKey), c.completes);
        EXPECT_EQ(s.transferCompleted, c.completes);
    }
}

TEST(PingRule, SwitchTurnsRequestIntoResultsRead) {
    SessionState s;
    s.pingRequest = "<cwmp:SetParameterValues/>";
    s.informReceived = true;
    EXPECT_FALSE(PingSwitchApplies(s));
    s.pingSetReplied = true;
    ASSERT_TRUE(PingSwitchApplies(s));
    ApplyPingSwitch(s);
    EXPECT_EQ(s.pingRequest, "");
    EXPECT_EQ(s.parameterPath, "InternetGatewayDevice.IPPingDiagnostics.");
    EXPECT_EQ(FindPendingRpc(s), PendingRpc::GetParameterNames);
}

// The results are read under the object the request set, whichever it is,
// and the run waits for the device's next session until they are.
TEST(TraceRouteRule, SwitchReadsTheRequestsObject) {
    for (const char* object :
         {"InternetGatewayDevice.TraceRouteDiagnostics.", "Device.IP.Diagnostics.TraceRoute."}) {
        SessionState s;
        s.traceRouteRequest = std::string(
                                  "<cwmp:SetParameterValues><ParameterList><Parameter"
                                  "ValueStruct><Name>") +
                              object + "DiagnosticsState</Name></ParameterValueStruct>";
        s.informReceived = true;
        EXPECT_TRUE(ShouldAwaitNextSession(s));
        EXPECT_FALSE(TraceRouteSwitchApplies(s));
        s.traceRouteSetReplied = true;
        ASSERT_TRUE(TraceRouteSwitchApplies(s));
        ApplyTraceRouteSwitch(s);
        EXPECT_EQ(s.parameterPath, object);
        EXPECT_EQ(s.resultFilter, ".DiagnosticsState|.ResponseTime|.RouteHops");
        EXPECT_FALSE(ShouldAwaitNextSession(s));
        EXPECT_EQ(FindPendingRpc(s), PendingRpc::GetParameterNames);
    }
}

}  // namespace
}  // namespace halyard
