// The environment the window and halyard-cli give a run: what it reads from
// the settings store, and how it keeps the address a device reported.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "cwmp/ParameterTypes.h"
#include "results/ResultsTable.h"
#include "session/OperationEnvironment.h"
#include "session/PublicAddressLookup.h"
#include "session/SessionLogs.h"
#include "store/DeviceProfileStore.h"
#include "store/SettingsRegistry.h"

namespace halyard {
namespace {

class OperationEnvironmentTest : public ::testing::Test {
  protected:
    OperationEnvironmentTest()
        : registry_(folder_.path() / "settings.sqlite"),
          profiles_(registry_),
          logs_(folder_.path() / "logs") {}

    OperationEnvironment make(StoreWriteScheduler scheduleWrite = {}) {
        return MakeOperationEnvironment(logs_, results_, types_, profiles_, registry_,
                                        std::move(scheduleWrite));
    }
    std::string reportedUrl() const {
        return profiles_.readDeviceProfile("Gateway").ReportedConnectionRequestURL;
    }

    test::TempFolder folder_;
    SettingsRegistry registry_;
    DeviceProfileStore profiles_;
    SessionLogs logs_;
    ResultsTable results_;
    ParameterTypes types_;
};

// Read when the run asks, so a run sees the store as it is when it starts.
TEST_F(OperationEnvironmentTest, ReadsTheStoredDeviceAndTheAddressService) {
    const OperationEnvironment env = make();
    EXPECT_EQ(&env.logs, &logs_);
    EXPECT_EQ(&env.results, &results_);
    EXPECT_EQ(&env.types, &types_);
    EXPECT_FALSE(env.acsPortBound);

    DeviceProfile gateway;
    gateway.ACSPort = "7547";
    gateway.ACSPath = "/acs";
    gateway.CPEAddress = "192.0.2.1";
    profiles_.saveDeviceProfiles({{"Gateway", gateway}});
    EXPECT_EQ(env.readProfile("Gateway"), gateway);
    EXPECT_EQ(env.readProfile("Elsewhere"), DeviceProfile{});

    EXPECT_EQ(env.publicAddressUrl(), kDefaultPublicAddressUrl);
    registry_.write([](RegistryWriter& writer) {
        writer.setValue("Software\\Halyard", "PublicAddressUrl", "http://192.0.2.53/ip");
    });
    EXPECT_EQ(env.publicAddressUrl(), "http://192.0.2.53/ip");
}

// The window hands the write to the thread that owns the store; halyard-cli,
// whose thread only waits meanwhile, lets it be made at once.
TEST_F(OperationEnvironmentTest, ReportedAddressIsWrittenWhereTheCallerSays) {
    profiles_.saveDeviceProfiles({{"Gateway", DeviceProfile{}}});
    std::vector<std::function<void()>> scheduled;
    const OperationEnvironment handedOver =
        make([&](std::function<void()> write) { scheduled.push_back(std::move(write)); });
    handedOver.keepReportedUrl("gateway", "http://192.0.2.9:30005/cr");
    EXPECT_EQ(reportedUrl(), "");
    ASSERT_EQ(scheduled.size(), 1u);
    scheduled.front()();
    EXPECT_EQ(reportedUrl(), "http://192.0.2.9:30005/cr");

    const OperationEnvironment atOnce = make();
    atOnce.keepReportedUrl("Gateway", "http://192.0.2.10:7547/");
    EXPECT_EQ(reportedUrl(), "http://192.0.2.10:7547/");

    // A device removed meanwhile is not made again for the note.
    atOnce.keepReportedUrl("Gone", "http://192.0.2.11/");
    EXPECT_EQ(profiles_.listDeviceNames(), std::vector<std::string>{"Gateway"});
}

}  // namespace
}  // namespace halyard
