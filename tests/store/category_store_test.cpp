/*
 * Checks how CategoryStore keeps the operator's categories, pairs of a name and a data-model path,
 * as the values of one settings key. A first load writes the twelve defaults in order; add, remove
 * and reset change the stored list, and an emptied list stays empty. The fixture reads the key
 * back through a second SettingsRegistry on the same file, so each check sees what was committed
 * rather than what the store holds. trimTrailingDots is checked apart on a table of inputs.
 */
#include <gtest/gtest.h>

#include "../support/TempFolder.h"
#include "store/CategoryStore.h"
#include "store/SettingsRegistry.h"

namespace halyard {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

class CategoryStoreTest : public ::testing::Test {
  protected:
    std::filesystem::path file() const { return folder_.path() / "settings.sqlite"; }
    // A separate registry on the same file, opened each call, reads the values as stored.
    Values stored() const {
        SettingsRegistry registry(file());
        return registry.values("Software\\Halyard\\Parameters");
    }

    test::TempFolder folder_;
};

// Puts categories in the same pair form stored() returns, so the two compare directly.
Values AsValues(const std::vector<Category>& categories) {
    Values values;
    for (const auto& category : categories) values.emplace_back(category.name, category.path);
    return values;
}

TEST_F(CategoryStoreTest, FirstLoadStoresTheDefaultsInOrder) {
    SettingsRegistry registry(file());
    CategoryStore store(registry);
    const auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 12u);
    EXPECT_EQ(loaded.front().name, "Device Info");
    EXPECT_EQ(loaded.back().path, "InternetGatewayDevice.WANDevice");
    EXPECT_EQ(stored(), AsValues(DefaultCategories()));
}

TEST_F(CategoryStoreTest, AddRemoveAndReloadRoundTrip) {
    {
        SettingsRegistry registry(file());
        CategoryStore store(registry);
        store.load();
        store.add("Whole Model", "InternetGatewayDevice");
        store.remove("Time");
        // Names match without regard to case, so this changes "Device Info" instead of adding a
        // category.
        store.add("device info", "InternetGatewayDevice.DeviceInfo.X");  // same name, other case
    }
    SettingsRegistry registry(file());
    CategoryStore store(registry);
    const auto values = AsValues(store.load());
    // Twelve defaults, one added, one removed, and the case-folded add replacing rather than
    // adding: still twelve.
    ASSERT_EQ(values.size(), 12u);
    // An existing name keeps its spelling and place and takes the new path.
    EXPECT_EQ(values[0], (std::pair<std::string, std::string>{
                             "Device Info", "InternetGatewayDevice.DeviceInfo.X"}));
    EXPECT_EQ(values[3].first, "Services");
    EXPECT_EQ(values.back(),
              (std::pair<std::string, std::string>{"Whole Model", "InternetGatewayDevice"}));
}

TEST_F(CategoryStoreTest, LongNamesAndPathsReadBackWhole) {
    const std::string name(600, 'n');
    const std::string path = "InternetGatewayDevice." + std::string(700, 'p');
    {
        SettingsRegistry registry(file());
        // A store that was never loaded can still add.
        CategoryStore(registry).add(name, path);
    }
    SettingsRegistry registry(file());
    EXPECT_EQ(AsValues(CategoryStore(registry).load()), (Values{{name, path}}));
}

TEST_F(CategoryStoreTest, ResetReplacesEverything) {
    SettingsRegistry registry(file());
    CategoryStore store(registry);
    store.add("Mine", "InternetGatewayDevice.X");
    // reset returns the new list as well as storing it.
    EXPECT_EQ(AsValues(store.reset()), AsValues(DefaultCategories()));
    EXPECT_EQ(stored(), AsValues(DefaultCategories()));
}

TEST_F(CategoryStoreTest, ListEmptiedByTheOperatorStaysEmpty) {
    {
        SettingsRegistry registry(file());
        CategoryStore store(registry);
        // Every loaded category is removed, one at a time.
        for (const Category& category : store.load()) store.remove(category.name);
    }
    SettingsRegistry registry(file());
    EXPECT_TRUE(CategoryStore(registry).load().empty());
    // No value is left under the key, yet the load above did not bring the defaults back, so an
    // emptied list is told apart from a first load by something other than the key's values.
    EXPECT_TRUE(stored().empty());
}

// A store written before the list was marked as stored: its categories load
// as they are, and emptying it is kept too.
TEST_F(CategoryStoreTest, ListStoredWithoutTheMarkLoadsAndEmptiesAlike) {
    {
        SettingsRegistry registry(file());
        // The value is written straight into the registry, with no mark beside it.
        registry.write([](RegistryWriter& writer) {
            writer.setValue("Software\\Halyard\\Parameters", "Mine", "InternetGatewayDevice.X");
        });
        CategoryStore store(registry);
        EXPECT_EQ(AsValues(store.load()), (Values{{"Mine", "InternetGatewayDevice.X"}}));
        store.remove("Mine");
    }
    SettingsRegistry registry(file());
    EXPECT_TRUE(CategoryStore(registry).load().empty());
}

TEST(CategoryStoreTrim, TrailingDotsAreRemoved) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"InternetGatewayDevice.", "InternetGatewayDevice"},
        {"InternetGatewayDevice.LANDevice...", "InternetGatewayDevice.LANDevice"},
        {"A.B", "A.B"},
        {"...", ""},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) {
        // Every trailing dot goes, so "..." becomes empty, while a dot inside the path, as in
        // "A.B", stays.
        EXPECT_EQ(CategoryStore::trimTrailingDots(input), expected) << input;
    }
}

}  // namespace
}  // namespace halyard
