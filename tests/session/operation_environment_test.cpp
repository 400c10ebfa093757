// The environment the window and halyard-cli give a run: what it reads from
// the settings store, and how it keeps the address a device reported.
#include <gtest/gtest.h>
#include <sqlite3.h>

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

namespace halyard {
namespace {

// A setting the run writes and the store refuses (a full disk, a locked
// store) is said as a warning; the run goes on.
TEST_F(OperationEnvironmentTest, SettingsThatCannotBeWrittenAreSaid) {
    profiles_.saveDeviceProfiles({{"Gateway", DeviceProfile{}}});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder_.path() / "settings.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse_insert BEFORE INSERT ON registry_values "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"
                           "CREATE TRIGGER refuse_update BEFORE UPDATE ON registry_values "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::vector<std::string> told;
    const OperationEnvironment env =
        MakeOperationEnvironment(logs_, results_, types_, profiles_, registry_, {},
                                 [&told](const std::string& warning) { told.push_back(warning); });
    env.keepReportedUrl("Gateway", "http://192.0.2.9:30005/cr");
    env.keepDataModelRoot("Gateway", "Device.");
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].rfind("Warning: The connection request URL the device reported could not "
                            "be saved: ",
                            0),
              0u)
        << told[0];
    EXPECT_EQ(
        told[1].rfind("Warning: The data model root the device showed could not be saved: ", 0), 0u)
        << told[1];
    EXPECT_NE(told[0].find("disk is full"), std::string::npos) << told[0];
    EXPECT_EQ(reportedUrl(), "");
}

}  // namespace
}  // namespace halyard
