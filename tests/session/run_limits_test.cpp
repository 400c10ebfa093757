// A device that keeps sending is stopped at the run's bounds: the POST past a
// bound is answered with the end of the session, the run ends with an error
// that says which bound, and the rows read so far stay.
#include <gtest/gtest.h>

#include <functional>

#include "../support/OperationRunFixture.h"

namespace halyard {
namespace {

using test::CpeEnvelope;
using test::RecordingObserver;
using test::ScriptedDevice;
using test::WaitFor;

std::string NamesReply(int first, int count) {
    std::string structs;
    for (int i = first; i < first + count; ++i) {
        structs += "<ParameterInfoStruct><Name>InternetGatewayDevice.X_Flood." + std::to_string(i) +
                   "</Name><Writable>0</Writable></ParameterInfoStruct>";
    }
    return CpeEnvelope("acs:GetNames", "<cwmp:GetParameterNamesResponse><ParameterList>" + structs +
                                           "</ParameterList></cwmp:GetParameterNamesResponse>");
}

const std::string kInform = CpeEnvelope("1", "<cwmp:Inform></cwmp:Inform>");

struct LimitCase {
    const char* what;
    RunLimits limits;
    // What the device posts after its Inform, in order; the last one passes the bound.
    std::function<std::vector<std::string>()> posts;
    std::string message;
    std::size_t rowsKept;
};

class RunLimitsTest : public test::OperationRunFixture {};

TEST_F(RunLimitsTest, TheRunEndsAtEachBound) {
    const std::string padding(600 * 1024, ' ');
    const LimitCase cases[] = {
        {"parameters",
         {100, 5, 1u << 30},
         [] {
             return std::vector<std::string>{"", NamesReply(1, 3), NamesReply(4, 3)};
         },
         "Error: The device sent more than 5 parameters; the session was stopped.",
         6},
        // Read while the device builds its next reply: the bound is found
        // when that reply comes.
        {"parameters of a names reply of megabytes",
         {100, 5, 1u << 30},
         [] {
             return std::vector<std::string>{"", NamesReply(1, 12000), ""};
         },
         "Error: The device sent more than 5 parameters; the session was stopped.",
         12000},
        {"messages",
         {4, 100, 1u << 30},
         [&] {
             return std::vector<std::string>{kInform, kInform, kInform, kInform};
         },
         "Error: The device sent more than 4 messages; the session was stopped.",
         0},
        {"bytes",
         {100, 100, 1u << 20},
         [&] {
             return std::vector<std::string>{kInform + padding, kInform + padding};
         },
         "Error: The device sent more than 1 MiB; the session was stopped.",
         0},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        results_.clear();
        OperationRunOptions options{true, true, false};
        options.limits = c.limits;
        auto run = makeRun(options);
        OperationRequest request;
        request.parameterPath = "InternetGatewayDevice.";
        run->start(request, "dev", std::make_shared<RecordingObserver>());
        ScriptedDevice device(acsUrl());
        test::WireReply reply;
        ASSERT_TRUE(informOnceListening(device, reply));
        ASSERT_EQ(reply.status, 200);
        const std::vector<std::string> posts = c.posts();
        for (std::size_t i = 0; i < posts.size(); ++i) {
            reply = device.post(posts[i]);
            if (i + 1 < posts.size()) {
                ASSERT_EQ(reply.status, 200) << "post " << i;
            }
        }
        EXPECT_EQ(reply.status, 204);
        ASSERT_TRUE(WaitFor([&] { return run->finished(); }));
        run->wait();
        EXPECT_EQ(run->result().kind, RunKind::Error);
        EXPECT_EQ(run->result().message, c.message);
        EXPECT_EQ(results_.rowCount(), c.rowsKept);
        const std::string log = operationLog();
        EXPECT_NE(log.find("Session stopped\r\n"), std::string::npos);
        EXPECT_NE(log.find(" " + c.message + "\r\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace halyard
