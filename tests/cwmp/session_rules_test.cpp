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

}  // namespace
}  // namespace halyard
