// A device with a strict XML parser (Python's ElementTree, which refuses an unbound
// prefix) completes a read, a set and an attributes read.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>

#include "../support/ListenerHarness.h"
#include "session/OperationRequests.h"

namespace halyard::test {
namespace {

struct DeviceRun {
    int status = -1;
    std::string output;  // the RPCs it read, one a line, then how it ended
};

DeviceRun RunStrictDevice(const std::string& url) {
    const auto script =
        std::filesystem::path(HALYARD_FIXTURES).parent_path() / "support" / "strict_device.py";
    const std::string command = "python3 '" + script.string() + "' '" + url + "' 2>&1";
    DeviceRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = ::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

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
        const DeviceRun device = RunStrictDevice(harness.url());
        EXPECT_EQ(device.status, 0) << c.what << "\n" << device.output;
        EXPECT_EQ(device.output, c.rpcs) << c.what;
        EXPECT_TRUE(harness.waitFinished()) << c.what;
    }
}

}  // namespace
}  // namespace halyard::test
