// The devices heard: one row per identity, newest first, bounded, beside
// the settings without disturbing them.
#include <gtest/gtest.h>

#include "../support/TempFolder.h"
#include "store/DeviceProfileStore.h"
#include "store/HeardDeviceStore.h"
#include "store/SettingsRegistry.h"

namespace halyard {
namespace {

using test::TempFolder;

HeardDevice Heard(const std::string& serial, std::int64_t seen, const std::string& events) {
    HeardDevice device;
    device.identity = "00A0C5-HG2200-" + serial;
    device.oui = "00A0C5";
    device.productClass = "HG2200";
    device.serialNumber = serial;
    device.address = "192.0.2.7";
    device.events = events;
    device.firstSeen = device.lastSeen = seen;
    device.acsPort = "8080";
    device.acsPath = "/acs";
    return device;
}

std::vector<std::string> Identities(const std::vector<HeardDevice>& devices) {
    std::vector<std::string> identities;
    for (const HeardDevice& device : devices) identities.push_back(device.identity);
    return identities;
}

TEST(HeardDeviceStore, OneRowPerIdentityNewestFirstWithItsPinningDevice) {
    TempFolder folder;
    SettingsRegistry registry(folder.path() / "settings.sqlite");
    HeardDeviceStore heard(registry);
    EXPECT_TRUE(heard.list().empty());  // a fresh file has no table yet
    heard.record(Heard("A1", 100, "1 BOOT"));
    heard.record(Heard("B2", 200, "2 PERIODIC"));
    // Heard again, in another letter case: the same row, its first sighting kept.
    HeardDevice again = Heard("A1", 300, "6 CONNECTION REQUEST");
    again.identity = "00a0c5-HG2200-A1";
    heard.record(again);
    HeardDevice unnamed = Heard("", 400, "2 PERIODIC");
    unnamed.identity.clear();
    heard.record(unnamed);  // no identity: not kept

    DeviceProfile pinned;
    pinned.DeviceIdentity = "00A0C5-HG2200-B2";
    DeviceProfileStore(registry).saveDeviceProfiles({{"Lab", pinned}});

    const std::vector<HeardDevice> devices = heard.list();
    EXPECT_EQ(Identities(devices),
              (std::vector<std::string>{"00a0c5-HG2200-A1", "00A0C5-HG2200-B2"}));
    EXPECT_EQ(devices[0].firstSeen, 100);
    EXPECT_EQ(devices[0].lastSeen, 300);
    EXPECT_EQ(devices[0].events, "6 CONNECTION REQUEST");
    EXPECT_EQ(devices[0].pinnedBy, "");
    EXPECT_EQ(devices[1].pinnedBy, "Lab");
    ASSERT_TRUE(heard.find("00A0C5-hg2200-b2").has_value());
    EXPECT_EQ(heard.find("00A0C5-hg2200-b2")->acsPath, "/acs");
    EXPECT_FALSE(heard.find("nobody").has_value());

    // The settings file still opens as one: the table lives beside the registry's.
    SettingsRegistry reopened(folder.path() / "settings.sqlite");
    EXPECT_EQ(DeviceProfileStore(reopened).listDeviceNames(), std::vector<std::string>{"Lab"});
}

// A peer inventing identities cannot grow the file without end.
TEST(HeardDeviceStore, TheOldestGoPastTheLimit) {
    TempFolder folder;
    SettingsRegistry registry(folder.path() / "settings.sqlite");
    HeardDeviceStore heard(registry);
    const std::size_t total = HeardDeviceStore::kMostHeardDevices + 5;
    for (std::size_t i = 0; i < total; ++i) {
        heard.record(Heard("S" + std::to_string(i), static_cast<std::int64_t>(i), "2 PERIODIC"));
    }
    const auto devices = heard.list();
    ASSERT_EQ(devices.size(), HeardDeviceStore::kMostHeardDevices);
    EXPECT_EQ(devices.front().serialNumber, "S" + std::to_string(total - 1));
    EXPECT_EQ(devices.back().serialNumber, "S5");
}

// Recorded first, before any setting was saved: the file is still a
// settings file afterwards, not a foreign one.
TEST(HeardDeviceStore, AFreshFileStaysASettingsFile) {
    TempFolder folder;
    {
        SettingsRegistry registry(folder.path() / "settings.sqlite");
        HeardDeviceStore(registry).record(Heard("A1", 1, "1 BOOT"));
    }
    SettingsRegistry reopened(folder.path() / "settings.sqlite");
    EXPECT_EQ(HeardDeviceStore(reopened).list().size(), 1u);
}

}  // namespace
}  // namespace halyard
