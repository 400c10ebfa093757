/*
 * Checks that CategoryStore keeps its list of named parameter paths in a SettingsRegistry file.
 * Each test works on a file in a fresh temporary folder, and reopening the registry in a later
 * scope shows what was written to the file. stored() reads the raw values under the Halyard
 * Parameters key through a separate registry, so the store's own results can be compared with the
 * file's contents. A last test checks the static trailing-dot trimming on its own.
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
    Values stored() const {
        SettingsRegistry registry(file());
        return registry.values("Software\\Halyard\\Parameters");
    }

    test::TempFolder folder_;
};

// Flattens categories into (name, path) pairs, in order, the same shape that stored() returns, so
// both can be compared with one EXPECT_EQ.
Values AsValues(const std::vector<Category>& categories) {
    Values values;
    for (const auto& category : categories) values.emplace_back(category.name, category.path);
    return values;
}

TEST_F(CategoryStoreTest, FirstLoadStoresTheDefaultsInOrder) {
    SettingsRegistry registry(file());
    CategoryStore store(registry);
    const auto loaded = store.Load();
    ASSERT_EQ(loaded.size(), 12u);
    EXPECT_EQ(loaded.front().name, "Device Info");
    EXPECT_EQ(loaded.back().path, "InternetGatewayDevice.WANDevice");
    EXPECT_EQ(stored(), AsValues(DefaultCategories()));
}

TEST_F(CategoryStoreTest, AddRemoveAndReloadRoundTrip) {
    {
        SettingsRegistry registry(file());
        CategoryStore store(registry);
        store.Load();
        store.Add("Whole Model", "InternetGatewayDevice");
        store.Remove("Time");
        store.Add("device info", "InternetGatewayDevice.DeviceInfo.X");  // same name, other case
    }
    SettingsRegistry registry(file());
    CategoryStore store(registry);
    const auto values = AsValues(store.Load());
    // Twelve defaults, plus Whole Model, minus Time, with the differently cased name merged into
    // Device Info rather than added: 12 + 1 - 1 + 0 = 12.
    ASSERT_EQ(values.size(), 12u);
    // An existing name keeps its spelling and place and takes the new path.
    EXPECT_EQ(values[0], (std::pair<std::string, std::string>{
                             "Device Info", "InternetGatewayDevice.DeviceInfo.X"}));
    EXPECT_EQ(values[3].first, "Services");
    EXPECT_EQ(values.back(),
              (std::pair<std::string, std::string>{"Whole Model", "InternetGatewayDevice"}));
}

TEST_F(CategoryStoreTest, LongNamesAndPathsReadBackWhole) {
    // A 600-character name and a path of over 700 characters check that nothing truncates long
    // values on the way to the file and back.
    const std::string name(600, 'n');
    const std::string path = "InternetGatewayDevice." + std::string(700, 'p');
    {
        SettingsRegistry registry(file());
        // A temporary store is enough because Add writes through to the registry; with no Load
        // first, the file ends up holding only this one entry.
        CategoryStore(registry).Add(name, path);
    }
    SettingsRegistry registry(file());
    EXPECT_EQ(AsValues(CategoryStore(registry).Load()), (Values{{name, path}}));
}

TEST_F(CategoryStoreTest, ResetReplacesEverything) {
    SettingsRegistry registry(file());
    CategoryStore store(registry);
    store.Add("Mine", "InternetGatewayDevice.X");
    // Reset returns the restored list, and the file matches it afterwards, so the added Mine entry
    // is gone from both.
    EXPECT_EQ(AsValues(store.Reset()), AsValues(DefaultCategories()));
    EXPECT_EQ(stored(), AsValues(DefaultCategories()));
}

TEST_F(CategoryStoreTest, ListEmptiedByTheOperatorStaysEmpty) {
    {
        SettingsRegistry registry(file());
        CategoryStore store(registry);
        // Removing every loaded name leaves an empty list; the reload checks that this empty list
        // is not treated as a first run and refilled with the defaults.
        for (const Category& category : store.Load()) store.Remove(category.name);
    }
    SettingsRegistry registry(file());
    EXPECT_TRUE(CategoryStore(registry).Load().empty());
    EXPECT_TRUE(stored().empty());
}

// A store written before the list was marked as stored: its categories load
// as they are, and emptying it is kept too.
TEST_F(CategoryStoreTest, ListStoredWithoutTheMarkLoadsAndEmptiesAlike) {
    {
        SettingsRegistry registry(file());
        // Writes a value directly through the registry, with nothing that CategoryStore itself
        // records alongside it.
        registry.write([](RegistryWriter& writer) {
            writer.setValue("Software\\Halyard\\Parameters", "Mine", "InternetGatewayDevice.X");
        });
        CategoryStore store(registry);
        EXPECT_EQ(AsValues(store.Load()), (Values{{"Mine", "InternetGatewayDevice.X"}}));
        store.Remove("Mine");
    }
    SettingsRegistry registry(file());
    EXPECT_TRUE(CategoryStore(registry).Load().empty());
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
        // Streaming the input labels whichever case fails.
        EXPECT_EQ(CategoryStore::TrimTrailingDots(input), expected) << input;
    }
}

}  // namespace
}  // namespace halyard
