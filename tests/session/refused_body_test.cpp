// Bodies the listener does not take leave a trace: the operation log names
// the sender and the reason, and the operator hears why the device's own
// message came to nothing instead of a bare "no answer".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/OperationRunFixture.h"
#include "../support/RawClient.h"
#include "session/HttpRequestQueue.h"

namespace halyard {
namespace {

using test::RawClient;
using test::RecordingObserver;
using test::ScriptedDevice;
using test::WaitFor;

struct RefusedCase {
    const char* what;
    const char* source;
    std::string head;     // what the sender sends before it stops or closes
    int status;           // the sender's answer; 0 when it closes first
    std::string logLine;  // after "Refused a request from "
    bool runEnds;         // the run ends at once
    std::string message;  // the run's message (a timeout's, for a cut body)
};

class RefusedBodyTest : public test::OperationRunFixture {};

TEST_F(RefusedBodyTest, EachRefusalIsLoggedAndTheDevicesOwnIsSaid) {
    // Over what anyone may send; the device, once served, may send more.
    const std::string tooLarge =
        "POST /acs HTTP/1.1\r\nHost: acs\r\nContent-Length: 41943040\r\n\r\n";
    const std::string tooLargeForTheDevice =
        "POST /acs HTTP/1.1\r\nHost: acs\r\nContent-Length: 314572800\r\n\r\n";
    const RefusedCase cases[] = {
        {"the device's reply is over its limit", "127.0.0.1", tooLargeForTheDevice, 413,
         "127.0.0.1: its body of 314,572,800 bytes is larger than the 268,435,456 bytes accepted "
         "(413)",
         true,
         "Error: The device's reply (300 MiB) is larger than the 256 MiB this session accepts."},
        {"a stranger's body over the limit", "127.0.0.2", tooLarge, 413,
         "127.0.0.2: its body of 41,943,040 bytes is larger than the 33,554,432 bytes accepted "
         "(413)",
         false, ""},
        {"the device breaks off mid-body", "127.0.0.1",
         "POST /acs HTTP/1.1\r\nHost: acs\r\nContent-Length: 1000\r\n\r\n<soap:Envelope", 0,
         "127.0.0.1: the connection closed after 14 of 1,000 bytes of its body", false,
         "Error: The device's message broke off after 14 bytes; no answer followed."},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        results_.clear();
        auto run = makeRun(true);
        run->start(OperationRequest{}, "dev", std::make_shared<RecordingObserver>());
        ScriptedDevice device(acsUrl());
        test::WireReply reply;
        ASSERT_TRUE(informOnceListening(device, reply));
        ASSERT_EQ(reply.status, 200);
        {
            RawClient sender(c.source, acsPort_);
            ASSERT_TRUE(sender.connected());
            ASSERT_TRUE(sender.send(c.head));
            if (c.status != 0) {
                EXPECT_EQ(sender.readStatus(), c.status);
            }
        }
        const std::string line = "Refused a request from " + c.logLine + "\r\n";
        EXPECT_TRUE(WaitFor([&] { return operationLog().find(line) != std::string::npos; }))
            << operationLog();
        if (c.runEnds) {
            ASSERT_TRUE(WaitFor([&] { return run->finished(); }));
            run->wait();
            EXPECT_EQ(run->result().kind, RunKind::Error);
        } else {
            // The run still serves the device, until it goes quiet.
            EXPECT_EQ(device.post(test::CpeEnvelope("2", "<cwmp:Inform></cwmp:Inform>")).status,
                      200);
            run->stopForTimeout(30);
            run->wait();
            EXPECT_EQ(run->result().kind, RunKind::TimedOut);
        }
        EXPECT_EQ(run->result().message, c.message);
    }
}

// Connections past one address's share are turned away; the run's log says
// how many at its end.
TEST_F(RefusedBodyTest, RefusedConnectionsAreCountedInTheLog) {
    auto run = makeRun(true);
    run->start(OperationRequest{}, "dev", std::make_shared<RecordingObserver>());
    ScriptedDevice device(acsUrl());
    test::WireReply reply;
    ASSERT_TRUE(informOnceListening(device, reply));
    std::vector<std::unique_ptr<RawClient>> idle;
    for (unsigned i = 0; i <= HttpRequestQueue::kPerAddressConnectionLimit; ++i) {
        idle.push_back(std::make_unique<RawClient>("127.0.0.3", acsPort_));
    }
    EXPECT_TRUE(WaitFor([&] { return idle.back()->closedByPeer(); }));
    EXPECT_EQ(device.post("").status, 204);
    run->wait();
    EXPECT_NE(operationLog().find(" Refused 1 connection: more at once than one address or all "
                                  "together may hold\r\n"),
              std::string::npos)
        << operationLog();
}

}  // namespace
}  // namespace halyard
