// A device with a strict XML parser (Python's ElementTree, which refuses an unbound
// prefix) completes a read, a set and an attributes read.
#include <gtest/gtest.h>
#include <filesystem>

#include "../support/ListenerHarness.h"
#include "../support/StrictDevice.h"
#include "session/OperationRequests.h"

namespace halyard::test {
namespace {

// Each case starts a fresh listener with one request, runs the strict device against its URL, and
// compares what the device prints, one RPC name per line ending with "closed", with the sequence
// that request should produce.
TEST(StrictParserDevice, CompletesAReadASetAndAnAttributesRead) {
    const struct {
        const char* what;
        OperationRequest request;
        const char* rpcs;
    } cases[] = {
        {"read", MakeCategoryRequest("InternetGatewayDevice.DeviceInfo"),
         "InformResponse\nGetParameterNames\nGetParameterValues\nclosed\n"},
        {"set",
         MakeSetValuesRequest({{"InternetGatewayDevice.A", "xsd:string", "x"},
                               {"InternetGatewayDevice.B", "xsd:unsignedInt", "2"}}),
         "InformResponse\nSetParameterValues\nclosed\n"},
        {"attributes read", MakeGetAttributesRequest("InternetGatewayDevice.DeviceInfo."),
         "InformResponse\nGetParameterAttributes\nclosed\n"},
    };
    for (const auto& c : cases) {
        ListenerHarness harness;
        harness.start(c.request);
        const StrictDeviceRun device = RunStrictDevice(harness.url());
        // The device's output goes with a failing status, so a parse failure on the device side
        // shows what it received.
        EXPECT_EQ(device.status, 0) << c.what << "\n" << device.output;
        EXPECT_EQ(device.output, c.rpcs) << c.what;
        // The device finishing is not enough: the listener's own run must also come to its end.
        EXPECT_TRUE(harness.waitFinished()) << c.what;
    }
}

}  // namespace
}  // namespace halyard::test
