/*
 * Checks that UiPreferences keeps named values in the settings file across reopening, leaving
 * device entries already in the registry untouched.
 */
#include <gtest/gtest.h>

#include "../support/TempFolder.h"
#include "store/SettingsRegistry.h"
#include "store/UiPreferences.h"

namespace halyard {
namespace {

TEST(UiPreferences, KeptAcrossStartsBesideTheDevicesWithoutTouchingThem) {
    test::TempFolder folder;
    const auto file = folder.path() / "settings.sqlite";
    {
        SettingsRegistry registry(file);
        registry.write([](RegistryWriter& w) {
            w.setValue("Software\\Halyard\\Devices\\Lab", "ACSPort", "8080");
        });
        UiPreferences preferences(registry);
        EXPECT_EQ(preferences.value("Geometry"), std::nullopt);
        preferences.setValue("Geometry", "10,20,980,700");
        preferences.setValue("ExportFolder", "/home/op/exports");
        // Setting Geometry again replaces the earlier value.
        preferences.setValue("Geometry", "0,0,1024,700");
    }
    SettingsRegistry registry(file);
    UiPreferences preferences(registry);
    // The lower-case name still finds the value, so lookup ignores letter case.
    EXPECT_EQ(preferences.value("geometry"), "0,0,1024,700");
    EXPECT_EQ(preferences.value("ExportFolder"), "/home/op/exports");
    EXPECT_EQ(registry.value("Software\\Halyard\\Devices\\Lab", "ACSPort"), "8080");
    // The preferences add only a Window key beside Devices.
    EXPECT_EQ(registry.subkeyNames("Software\\Halyard"),
              (std::vector<std::string>{"Devices", "Window"}));
}

}  // namespace
}  // namespace halyard
