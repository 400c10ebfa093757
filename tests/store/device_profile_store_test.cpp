/*
 * Checks DeviceProfileStore and the SettingsRegistry under it: an SQLite file of keys, folded for
 * case, that hold named string values and are changed only inside registry.write transactions.
 * Each device is a subkey of its own with one value per field of kDeviceProfileFields; saves
 * replace the whole list, update or remove one device, or note a reported URL or data-model root
 * only for a device already stored. Several tests open the file directly through sqlite3 to watch
 * commits, hold a lock or plant foreign databases. Others fork, drop privileges or kill a child
 * mid-save, checking that each failure comes as a SettingsError and leaves the file's bytes as
 * they were.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "../support/TempFolder.h"
#include "store/DeviceProfileStore.h"
#include "store/SettingsRegistry.h"

namespace halyard {
namespace {

using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;

using DeviceList = std::vector<std::pair<std::string, DeviceProfile>>;

// Each text is built from tag, so two profiles differ in every field but the fixed ones; being
// positional, the list must follow DeviceProfile's member order.
DeviceProfile NumberedProfile(const std::string& tag) {
    return {tag + "-acsport",
            tag + "-acspath",
            tag + "-cpeport",
            tag + "-cpepath",
            tag + "-proxy",
            tag + "-address",
            tag + "-acsuser",
            tag + "-acspass",
            tag + "-cpeuser",
            tag + "-cpepass",
            "1",
            "http://" + tag + ":7547/",
            "tr181",
            "Device.",
            "60",
            "00A0C5-HG2200-" + tag,
            "basic",
            "https"};
}

// Device names in list order, for comparison with listDeviceNames.
std::vector<std::string> NamesOf(const DeviceList& devices) {
    std::vector<std::string> names;
    for (const auto& device : devices) names.push_back(device.first);
    return names;
}

class DeviceProfileStoreTest : public ::testing::Test {
  protected:
    std::filesystem::path file() const { return folder_.path() / "settings.sqlite"; }

    TempFolder folder_;
};

TEST_F(DeviceProfileStoreTest, NothingStoredReadsAsEmpty) {
    SettingsRegistry registry(file());
    DeviceProfileStore store(registry);
    EXPECT_TRUE(store.listDeviceNames().empty());
    // An unknown device reads as an all-empty profile rather than failing.
    EXPECT_EQ(store.readDeviceProfile("Gateway"), DeviceProfile{});
}

TEST_F(DeviceProfileStoreTest, AllFieldsRoundTripExactly) {
    const std::string longText(100000, 'x');
    // Passing the length 19 keeps the embedded NUL and the bytes after it; without it the string
    // would stop at the NUL.
    const std::string bytes("caf\xc3\xa9 \xff\xfe\x01 with\0nul", 19);
    // Every field holds something hard to store: a 100000-byte text, non-ASCII bytes, a NUL, 300
    // characters or an empty string.
    const DeviceProfile profile{"8080",
                                "/acs",
                                "7547",
                                "/cr\xe2\x82\xac",
                                "proxy:3128",
                                longText,
                                "user",
                                bytes,
                                std::string(300, 'p'),
                                "",
                                "1",
                                "http://[2001:db8::1]:7547/" + longText,
                                "tr098",
                                "Device." + longText,
                                "3600",
                                "00D09E-VDSLGateway-" + longText,
                                "digest",
                                "https"};
    const std::string name = "Living room \xc3\xbc " + std::string(400, 'n');
    {
        SettingsRegistry registry(file());
        // "Other" has an empty profile and must still be listed and read back.
        DeviceProfileStore(registry).saveDeviceProfiles({{name, profile}, {"Other", {}}});
    }
    SettingsRegistry reopened(file());
    DeviceProfileStore store(reopened);
    EXPECT_EQ(store.listDeviceNames(), (std::vector<std::string>{name, "Other"}));
    EXPECT_EQ(store.readDeviceProfile(name), profile);
    EXPECT_EQ(store.readDeviceProfile("Other"), DeviceProfile{});
}

TEST_F(DeviceProfileStoreTest, ValuesAreStoredUnderTheirRegistryNamesInWriteOrder) {
    SettingsRegistry registry(file());
    DeviceProfileStore(registry).saveDeviceProfiles({{"Gw", NumberedProfile("g")}});
    // values() returns the values in the order they were written.
    const auto values = registry.values("Software\\Halyard\\Devices\\Gw");
    std::vector<std::string> names;
    for (const auto& [valueName, data] : values) names.push_back(valueName);
    // The written order differs from NumberedProfile's order: ACSUsername is third here but
    // seventh there.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "ACSPort", "ACSPath", "ACSUsername", "ACSPassword", "CPEPort", "CPEPath",
                         "CPEProxy", "CPEAddress", "CPEUsername", "CPEPassword", "ValuesByName",
                         "ReportedConnectionRequestURL", "DataModel", "DataModelRoot",
                         "SessionTimeLimit", "DeviceIdentity", "ACSAuthentication", "ACSScheme"}));
    // Both the key path and the value name are found whatever their case.
    EXPECT_EQ(registry.value("SOFTWARE\\halyard\\devices\\gW", "cpeaddress"), "g-address");
    EXPECT_EQ(registry.value("Software\\Halyard\\Devices\\Gw", "valuesbyname"), "1");
    // Asked as "Url", the value written as "URL" is still found.
    EXPECT_EQ(registry.value("Software\\Halyard\\Devices\\Gw", "ReportedConnectionRequestUrl"),
              "http://g:7547/");
}

// A device stored before ValuesByName, the reported URL, the data model values,
// the time limit, the device identity, the ACS authentication and the ACS
// scheme existed holds ten values: it reads as before, the newer ones empty
// (Basic, for the ACS authentication; nothing pinned, for the identity; plain
// HTTP, for the scheme), and a change keeps it whole.
TEST_F(DeviceProfileStoreTest, DeviceStoredWithTheTenOlderValuesStillLoads) {
    SettingsRegistry registry(file());
    const DeviceProfile full = NumberedProfile("old");
    // Writes only the ten older values: the eight newer members are skipped by comparing member
    // pointers, and 18 fields minus 8 leaves 10.
    registry.write([&](RegistryWriter& w) {
        for (const auto& field : kDeviceProfileFields) {
            if (field.member == &DeviceProfile::ValuesByName ||
                field.member == &DeviceProfile::ReportedConnectionRequestURL ||
                field.member == &DeviceProfile::DataModel ||
                field.member == &DeviceProfile::DataModelRoot ||
                field.member == &DeviceProfile::SessionTimeLimit ||
                field.member == &DeviceProfile::DeviceIdentity ||
                field.member == &DeviceProfile::ACSAuthentication ||
                field.member == &DeviceProfile::ACSScheme) {
                continue;
            }
            // full.*field.member reads the field through its member pointer.
            w.setValue("Software\\Halyard\\Devices\\Old", field.name, full.*field.member);
        }
    });
    ASSERT_EQ(registry.values("Software\\Halyard\\Devices\\Old").size(), 10u);
    DeviceProfileStore store(registry);
    // Each of the eight newer fields must read back as empty.
    DeviceProfile expected = full;
    expected.ValuesByName.clear();
    expected.ReportedConnectionRequestURL.clear();
    expected.DataModel.clear();
    expected.DataModelRoot.clear();
    expected.SessionTimeLimit.clear();
    expected.DeviceIdentity.clear();
    expected.ACSAuthentication.clear();
    expected.ACSScheme.clear();
    EXPECT_EQ(store.readDeviceProfile("Old"), expected);

    // Noting one value with the name in lowercase adds that value and leaves the other nine as
    // they were.
    store.saveReportedConnectionRequestUrl("old", "http://192.0.2.1:7547/cr");
    expected.ReportedConnectionRequestURL = "http://192.0.2.1:7547/cr";
    EXPECT_EQ(store.readDeviceProfile("Old"), expected);
    // The device keeps the spelling "Old" it was stored with.
    EXPECT_EQ(store.listDeviceNames(), std::vector<std::string>{"Old"});
}

TEST_F(DeviceProfileStoreTest, ReportedUrlIsNotedForAStoredDeviceOnly) {
    SettingsRegistry registry(file());
    DeviceProfileStore store(registry);
    store.saveDeviceProfiles({{"Gateway", NumberedProfile("g")}, {"Lab", NumberedProfile("l")}});

    // Any letter case finds the device; its spelling and other settings stay.
    store.saveReportedConnectionRequestUrl("GATEWAY", "http://[2001:db8::7]:30005/cr");
    DeviceProfile gateway = NumberedProfile("g");
    gateway.ReportedConnectionRequestURL = "http://[2001:db8::7]:30005/cr";
    EXPECT_EQ(store.readDeviceProfile("Gateway"), gateway);
    EXPECT_EQ(store.readDeviceProfile("Lab"), NumberedProfile("l"));

    // An empty URL is noted too: the device reported none.
    store.saveReportedConnectionRequestUrl("lab", "");
    // The empty URL replaces the earlier one rather than being skipped.
    EXPECT_EQ(store.readDeviceProfile("Lab").ReportedConnectionRequestURL, "");

    // A run never makes a device, whatever the name.
    for (const std::string name : {"Removed", "", "Gateway\\Sub", "Devices"}) {
        store.saveReportedConnectionRequestUrl(name, "http://192.0.2.9/");
    }
    EXPECT_EQ(store.listDeviceNames(), (std::vector<std::string>{"Gateway", "Lab"}));
    // "Gateway\\Sub" must not have made a subkey under Gateway.
    EXPECT_EQ(registry.subkeyNames("Software\\Halyard\\Devices\\Gateway"),
              std::vector<std::string>{});
    EXPECT_EQ(store.readDeviceProfile("Gateway"), gateway);
}

// What a run learns is mostly what the last run learnt: the store is then
// not written at all (another connection sees no commit).
TEST_F(DeviceProfileStoreTest, WhatIsNotedAgainIsNotWrittenAgain) {
    SettingsRegistry registry(file());
    DeviceProfileStore store(registry);
    store.saveDeviceProfiles({{"Gateway", NumberedProfile("g")}});
    // A second connection to the file, kept apart from the store's own.
    sqlite3* watcher = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &watcher), SQLITE_OK);
    const auto commitsSeen = [watcher] {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(watcher, "PRAGMA data_version", -1, &statement, nullptr);
        sqlite3_step(statement);
        const int version = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return version;
    };
    const int before = commitsSeen();
    store.saveReportedConnectionRequestUrl("Gateway",
                                           NumberedProfile("g").ReportedConnectionRequestURL);
    // The same root, named in other letter case, counts as already noted.
    store.saveDataModelRoot("gateway", NumberedProfile("g").DataModelRoot);
    EXPECT_EQ(commitsSeen(), before);
    store.saveDataModelRoot("Gateway", "InternetGatewayDevice.");
    // A different root is a real change and must commit.
    EXPECT_NE(commitsSeen(), before);
    sqlite3_close(watcher);
    EXPECT_EQ(store.readDeviceProfile("Gateway").DataModelRoot, "InternetGatewayDevice.");
}

TEST_F(DeviceProfileStoreTest, DataModelRootIsNotedForAStoredDeviceOnly) {
    SettingsRegistry registry(file());
    DeviceProfileStore store(registry);
    store.saveDeviceProfiles({{"Gateway", NumberedProfile("g")}, {"Lab", NumberedProfile("l")}});

    store.saveDataModelRoot("gateway", "InternetGatewayDevice.");
    DeviceProfile gateway = NumberedProfile("g");
    gateway.DataModelRoot = "InternetGatewayDevice.";
    EXPECT_EQ(store.readDeviceProfile("Gateway"), gateway);
    EXPECT_EQ(store.readDeviceProfile("Lab"), NumberedProfile("l"));
    EXPECT_EQ(registry.value("Software\\Halyard\\Devices\\Gateway", "DataModelRoot"),
              "InternetGatewayDevice.");

    for (const std::string name : {"Removed", "", "Gateway\\Sub"}) {
        store.saveDataModelRoot(name, "Device.");
    }
    EXPECT_EQ(store.listDeviceNames(), (std::vector<std::string>{"Gateway", "Lab"}));
    EXPECT_EQ(store.readDeviceProfile("Gateway"), gateway);
}

TEST_F(DeviceProfileStoreTest, NamesDifferingInCaseEndInOneDeviceWrittenLast) {
    SettingsRegistry registry(file());
    DeviceProfileStore store(registry);
    // "Gateway" and "GATEWAY" are one device, written twice.
    store.saveDeviceProfiles({{"Gateway", NumberedProfile("first")},
                              {"beta", NumberedProfile("beta")},
                              {"GATEWAY", NumberedProfile("last")},
                              {"Alpha", NumberedProfile("alpha")}});
    // Sorted ignoring case; the spelling first created stays.
    EXPECT_EQ(store.listDeviceNames(), (std::vector<std::string>{"Alpha", "beta", "Gateway"}));
    // The profile written last wins, while the listing keeps "Gateway", the spelling first
    // created.
    EXPECT_EQ(store.readDeviceProfile("gateway"), NumberedProfile("last"));
}

TEST_F(DeviceProfileStoreTest, SavingReplacesTheWholeListAndLeavesSiblingsAlone) {
    SettingsRegistry registry(file());
    registry.write([](RegistryWriter& w) {
        // "DevicesOld" starts with the same letters as the devices key, so replacing the list must
        // not remove keys that merely share that prefix.
        w.setValue("Software\\Halyard\\Parameters", "WAN", "InternetGatewayDevice.WANDevice.");
        w.setValue("Software\\Halyard\\DevicesOld\\Keep", "ACSPort", "1");
    });
    DeviceProfileStore store(registry);
    store.saveDeviceProfiles({{"One", NumberedProfile("1")}, {"Two", NumberedProfile("2")}});
    // A second save replaces the whole list, so One and Two are gone.
    store.saveDeviceProfiles({{"Three", NumberedProfile("3")}});
    EXPECT_EQ(store.listDeviceNames(), std::vector<std::string>{"Three"});
    EXPECT_EQ(store.readDeviceProfile("One"), DeviceProfile{});

    // An empty list leaves no devices key at all: only the two siblings remain.
    store.saveDeviceProfiles({});
    EXPECT_TRUE(store.listDeviceNames().empty());
    EXPECT_EQ(registry.subkeyNames("Software\\Halyard"),
              (std::vector<std::string>{"DevicesOld", "Parameters"}));
    EXPECT_EQ(registry.value("Software\\Halyard\\Parameters", "wan"),
              "InternetGatewayDevice.WANDevice.");
}

TEST_F(DeviceProfileStoreTest, OneDeviceChangesAloneAndKeepsItsSpelling) {
    SettingsRegistry registry(file());
    DeviceProfileStore store(registry);
    store.saveDeviceProfiles({{"Gw", NumberedProfile("g")}, {"Lab", NumberedProfile("l")}});

    DeviceProfile fresh;
    fresh.ACSPort = "8080";
    // For an existing device the callback runs on its stored profile, so fresh's ACSPort is not
    // applied; for "New" the callback runs on fresh.
    store.updateDeviceProfile("GW", fresh, [](DeviceProfile& p) { p.CPEPort = "7547"; });
    store.updateDeviceProfile("New", fresh, [](DeviceProfile& p) { p.CPEPort = "1"; });
    // Removing finds "Lab" in other case; a missing name is a no-op.
    store.removeDeviceProfile("lab");
    store.removeDeviceProfile("missing");

    EXPECT_EQ(store.listDeviceNames(), (std::vector<std::string>{"Gw", "New"}));
    DeviceProfile gw = NumberedProfile("g");
    gw.CPEPort = "7547";
    EXPECT_EQ(store.readDeviceProfile("Gw"), gw);
    DeviceProfile added = fresh;
    added.CPEPort = "1";
    EXPECT_EQ(store.readDeviceProfile("New"), added);
    // Names that are not one key change nothing.
    store.updateDeviceProfile("", fresh, [](DeviceProfile& p) { p.CPEPort = "2"; });
    // A name with a backslash would be a key path, not one key.
    store.updateDeviceProfile("a\\b", fresh, [](DeviceProfile& p) { p.CPEPort = "2"; });
    store.removeDeviceProfile("");
    EXPECT_EQ(store.listDeviceNames(), (std::vector<std::string>{"Gw", "New"}));
}

// Programs saving different devices at once (the window and halyard-cli, or
// several scripts) each keep their change.
TEST_F(DeviceProfileStoreTest, DevicesSavedAtOnceAreAllKept) {
    { SettingsRegistry create(file()); }
    constexpr int kWriters = 8;
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i) {
        // Each thread opens its own SettingsRegistry, so the writers share only the file.
        writers.emplace_back([this, i] {
            SettingsRegistry registry(file());
            DeviceProfileStore store(registry);
            const std::string name = "dev" + std::to_string(i);
            for (int round = 0; round < 5; ++round) {
                // The callback replaces the whole profile, then sets CPEPort to the round number.
                store.updateDeviceProfile(name, {}, [&](DeviceProfile& p) {
                    p = NumberedProfile(name);
                    p.CPEPort = std::to_string(round);
                });
            }
        });
    }
    for (auto& writer : writers) writer.join();
    SettingsRegistry registry(file());
    DeviceProfileStore store(registry);
    ASSERT_EQ(store.listDeviceNames().size(), static_cast<std::size_t>(kWriters));
    for (int i = 0; i < kWriters; ++i) {
        const std::string name = "dev" + std::to_string(i);
        DeviceProfile expected = NumberedProfile(name);
        // Five rounds, 0 to 4, so the last write leaves "4".
        expected.CPEPort = "4";
        EXPECT_EQ(store.readDeviceProfile(name), expected) << name;
    }
}

// Another program holding the store past the wait is not a damaged store.
TEST_F(DeviceProfileStoreTest, StoreLockedByAnotherProgramIsSaidToBeInUse) {
    {
        SettingsRegistry registry(file());
        DeviceProfileStore(registry).saveDeviceProfiles({{"Gw", NumberedProfile("g")}});
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &holder), SQLITE_OK);
    // An exclusive transaction on another connection keeps the registry from even reading the
    // file.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::string message;
    try {
        SettingsRegistry registry(file());
    } catch (const SettingsError& error) {
        message = error.what();
    }
    // The lock is released before the checks, so the reopen below can read.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_NE(message.find("is in use by another program"), std::string::npos) << message;
    EXPECT_EQ(message.find("damaged"), std::string::npos) << message;
    // Once the lock is gone the data is whole again.
    SettingsRegistry registry(file());
    EXPECT_EQ(DeviceProfileStore(registry).readDeviceProfile("Gw"), NumberedProfile("g"));
}

TEST_F(DeviceProfileStoreTest, FileAndFoldersArePrivate) {
    const auto config = folder_.path() / "config";
    // defaultPath reads XDG_CONFIG_HOME, so pointing it at the temporary folder keeps the store
    // there; it is unset at once.
    ASSERT_EQ(::setenv("XDG_CONFIG_HOME", config.c_str(), 1), 0);
    const auto path = SettingsRegistry::defaultPath();
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(path, config / "Corvane" / "Halyard" / "settings.sqlite");

    const mode_t oldMask = ::umask(0);  // modes must not depend on a lenient umask
    {
        SettingsRegistry registry(path);
        DeviceProfileStore(registry).saveDeviceProfiles({{"Gw", NumberedProfile("g")}});
    }
    ::umask(oldMask);
    auto modeOf = [](const std::filesystem::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        // & 0777 keeps only the permission bits.
        return st.st_mode & 0777;
    };
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(config / "Corvane" / "Halyard"), 0700u);
    EXPECT_EQ(modeOf(config / "Corvane"), 0700u);
}

TEST_F(DeviceProfileStoreTest, DamagedStoreIsReportedAndLeftUntouched) {
    std::string goodStore;
    {
        SettingsRegistry registry(file());
        DeviceProfileStore(registry).saveDeviceProfiles({{"Gw", NumberedProfile("g")}});
    }
    goodStore = ReadFileBytes(file());
    // SQLite's header is the first 100 bytes; overwriting everything from byte 100 keeps a valid
    // header over a file longer than one 4096-byte page.
    ASSERT_GT(goodStore.size(), 4096u);
    std::string damagedPages = goodStore;
    for (std::size_t i = 100; i < damagedPages.size(); ++i) damagedPages[i] = '\x5a';

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a database", std::string(8192, 'A') + "plain text, not SQLite"},
        {"SQLite header, damaged pages", damagedPages},
        {"truncated", goodStore.substr(0, 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the whole file with its bytes before opening.
        WriteFileBytes(file(), c.bytes);
        try {
            SettingsRegistry registry(file());
            DeviceProfileStore(registry).listDeviceNames();
            ADD_FAILURE() << "no error reported";
        } catch (const SettingsError& error) {
            // The error must name the file, whether it comes from opening or from the first read.
            EXPECT_NE(std::string(error.what()).find(file().string()), std::string::npos)
                << error.what();
        }
        // Neither the file nor a journal beside it may be written while the error is found.
        EXPECT_EQ(ReadFileBytes(file()), c.bytes);
        EXPECT_FALSE(std::filesystem::exists(file().string() + "-journal"));
    }
}

// Another program's SQLite database is refused and left byte for byte as it
// was; an empty file reads as an empty store without being written.
TEST_F(DeviceProfileStoreTest, ForeignDatabaseIsRefusedAndReadsNeverWrite) {
    const struct {
        const char* what;
        const char* sql;
        bool refused;
    } cases[] = {
        {"another program's tables", "CREATE TABLE notes (id INTEGER, text TEXT)", true},
        {"a table of our name, not ours", "CREATE TABLE registry_values (x)", true},
        {"an empty database", "PRAGMA user_version = 7", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // Read after the planting connection is closed, so it is the file as the registry will
        // find it.
        const std::string before = ReadFileBytes(file());
        try {
            SettingsRegistry registry(file());
            EXPECT_TRUE(DeviceProfileStore(registry).listDeviceNames().empty());
            EXPECT_FALSE(c.refused) << "no error reported";
        } catch (const SettingsError& error) {
            EXPECT_TRUE(c.refused) << error.what();
            // A refusal gives exactly this message with the file's path.
            EXPECT_EQ(std::string(error.what()),
                      file().string() + " is not a Halyard settings file.");
        }
        EXPECT_EQ(ReadFileBytes(file()), before);
    }
}

TEST_F(DeviceProfileStoreTest, UnopenableStoreIsReported) {
    // A directory in the file's place cannot be opened as a database.
    std::filesystem::create_directory(file());  // a folder where the file should be
    EXPECT_THROW(SettingsRegistry{file()}, SettingsError);
}

// Runs `check` as an unprivileged user when the tests run as root, since
// root writes to read-only files anyway. Returns the check's exit code.
int RunWithoutPrivileges(const std::function<int()>& check) {
    // A process not running as root is already refused writes, so the check runs here.
    if (::geteuid() != 0) return check();
    // The child drops its group before its user, since after setuid it could no longer change its
    // group; if either fails it exits with 90.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that did not exit normally, as when killed by a signal, gives 99.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(DeviceProfileStoreTest, ReadOnlyStoreReadsButRefusesToWrite) {
    {
        SettingsRegistry registry(file());
        DeviceProfileStore(registry).saveDeviceProfiles({{"Gw", NumberedProfile("g")}});
    }
    const std::string before = ReadFileBytes(file());
    // The folder stays open for reading and the file becomes read-only for everyone.
    std::filesystem::permissions(folder_.path(), std::filesystem::perms(0755));
    std::filesystem::permissions(file(), std::filesystem::perms(0444));

    // Each step that fails returns its own code, so the number in a failed EXPECT_EQ tells which
    // one; 0 means every step passed.
    const int result = RunWithoutPrivileges([this] {
        try {
            SettingsRegistry registry(file());
            DeviceProfileStore store(registry);
            if (store.listDeviceNames() != std::vector<std::string>{"Gw"}) return 1;
            if (store.readDeviceProfile("Gw") != NumberedProfile("g")) return 2;
            try {
                // A save must throw, with "read-only" in its message.
                store.saveDeviceProfiles({});
                return 3;
            } catch (const SettingsError& error) {
                if (std::string(error.what()).find("read-only") == std::string::npos) return 4;
            }
            // A run whose device is not stored has nothing to note, so nothing to refuse.
            try {
                store.saveReportedConnectionRequestUrl("Gone", "http://192.0.2.9/");
            } catch (const SettingsError&) {
                return 7;
            }
            // The refused save must not have changed the list.
            return store.listDeviceNames() == std::vector<std::string>{"Gw"} ? 0 : 5;
        } catch (...) {
            return 6;
        }
    });
    EXPECT_EQ(result, 0);
    // Nothing done by the child may have changed the file's bytes.
    EXPECT_EQ(ReadFileBytes(file()), before);
}

// The file itself is writable but its folder is not, so SQLite cannot make
// the journal a safe save needs: the save must fail in words, change nothing.
TEST_F(DeviceProfileStoreTest, UnwritableFolderRefusesTheSaveAndKeepsTheList) {
    {
        SettingsRegistry registry(file());
        DeviceProfileStore(registry).saveDeviceProfiles({{"Gw", NumberedProfile("g")}});
    }
    const std::string before = ReadFileBytes(file());
    std::filesystem::permissions(file(), std::filesystem::perms(0666));
    // The file stays writable but the folder does not, so no journal can be created next to it.
    std::filesystem::permissions(folder_.path(), std::filesystem::perms(0555));

    const int result = RunWithoutPrivileges([this] {
        try {
            SettingsRegistry registry(file());
            DeviceProfileStore store(registry);
            try {
                store.saveDeviceProfiles({{"Other", NumberedProfile("o")}});
                return 1;
            } catch (const SettingsError& error) {
                // The refusal must name the file.
                if (std::string(error.what()).find(file().string()) == std::string::npos) return 2;
            }
            if (store.listDeviceNames() != std::vector<std::string>{"Gw"}) return 3;
            return store.readDeviceProfile("Gw") == NumberedProfile("g") ? 0 : 4;
        } catch (...) {
            return 5;
        }
    });
    // Write access goes back to the folder once the child is done.
    std::filesystem::permissions(folder_.path(), std::filesystem::perms(0700));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFileBytes(file()), before);
}

TEST_F(DeviceProfileStoreTest, KilledSaveLeavesTheOldListOrTheNewOne) {
    // Names run from prefix + "1000" upward, all the same width; the 200 dots make every profile
    // longer, so each save writes more.
    auto makeList = [](const std::string& prefix, int count) {
        DeviceList list;
        for (int i = 0; i < count; ++i) {
            const std::string name = prefix + std::to_string(1000 + i);
            list.emplace_back(name, NumberedProfile(name + std::string(200, '.')));
        }
        return list;
    };
    // listA holds 400 devices and listB 250, so the name lists alone tell which one a file holds.
    const DeviceList listA = makeList("a", 400), listB = makeList("b", 250);
    {
        SettingsRegistry registry(file());
        DeviceProfileStore(registry).saveDeviceProfiles(listA);
    }
    // A fixed seed gives the same sleeps each time, from 5 to 124 milliseconds.
    std::mt19937 random(12345);
    int interrupted = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsRegistry registry(file());
            DeviceProfileStore store(registry);
            // The child saves listB, listA, listB and so on, until it is killed.
            for (int i = 0;; ++i) store.saveDeviceProfiles(i % 2 ? listA : listB);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 120));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A journal left behind means the kill landed inside a transaction; it is counted only for
        // the printout.
        if (std::filesystem::exists(file().string() + "-journal")) ++interrupted;

        // Opening the registry again must recover from any half-done save left in the file.
        SettingsRegistry registry(file());
        DeviceProfileStore store(registry);
        const auto names = store.listDeviceNames();
        // Whichever list the names match, every profile must match that list too, so a mix of the
        // two fails.
        const DeviceList& expected = names == NamesOf(listA) ? listA : listB;
        ASSERT_EQ(names, NamesOf(expected)) << "round " << round;
        for (const auto& [name, profile] : expected) {
            ASSERT_EQ(store.readDeviceProfile(name), profile) << name;
        }
    }
    // Most kills land inside a transaction; say so, since a timing change
    // could make them all miss.
    std::printf("saves interrupted mid-transaction: %d of 12\n", interrupted);
}

TEST(SettingsRegistryTest, KeysFoldCaseAndKeepTheirFirstSpelling) {
    TempFolder folder;
    SettingsRegistry registry(folder.path() / "s.sqlite");
    registry.write([](RegistryWriter& w) {
        w.setValue("Root\\Zeta", "v", "1");
        w.setValue("Root\\alpha", "Second", "2");
        w.setValue("Root\\alpha", "first", "3");
        // Same value in other case: its data becomes "4" while "Second" keeps its spelling and its
        // place before "first".
        w.setValue("ROOT\\ALPHA", "SECOND", "4");  // same value: keeps name and place
        w.setValue("Root\\Mid\\Deep\\Er", "x", "5");
        // % and _ are wildcards in SQL LIKE patterns; the key must still be listed as written.
        w.setValue("Root\\100%_", "x", "6");
        w.setValue("Root]", "x", "7");  // sorts right after "Root\..." in bytes
    });
    // Only direct children are listed, sorted without regard to case: Deep appears as part of Mid
    // only, and "Root]" is not a child of Root.
    EXPECT_EQ(registry.subkeyNames("root"),
              (std::vector<std::string>{"100%_", "alpha", "Mid", "Zeta"}));
    EXPECT_EQ(registry.values("root\\Alpha"),
              (std::vector<std::pair<std::string, std::string>>{{"Second", "4"}, {"first", "3"}}));
    // At the top level both "Root" and "Root]" are listed.
    EXPECT_EQ(registry.subkeyNames(""), (std::vector<std::string>{"Root", "Root]"}));

    registry.write([](RegistryWriter& w) {
        // deleteKeyTree takes Mid with Deep and Er below it.
        w.deleteKeyTree("root\\MID");
        w.deleteValue("Root\\Alpha", "SECOND");
    });
    EXPECT_EQ(registry.subkeyNames("Root"), (std::vector<std::string>{"100%_", "alpha", "Zeta"}));
    EXPECT_EQ(registry.values("Root\\alpha"),
              (std::vector<std::pair<std::string, std::string>>{{"first", "3"}}));
    EXPECT_EQ(registry.value("Root]", "X"), "7");
    // A missing value is nullopt, not an empty string.
    EXPECT_EQ(registry.value("Root\\alpha", "missing"), std::nullopt);
}

TEST(SettingsRegistryTest, FailedChangeWritesNothing) {
    TempFolder folder;
    SettingsRegistry registry(folder.path() / "s.sqlite");
    registry.write([](RegistryWriter& w) { w.setValue("K", "a", "old"); });
    // The delete and the set both happened before the throw, and both must be undone.
    EXPECT_THROW(registry.write([](RegistryWriter& w) {
        w.deleteKeyTree("K");
        w.setValue("K", "b", "new");
        throw std::runtime_error("interrupted");
    }),
                 std::runtime_error);
    EXPECT_EQ(registry.values("K"),
              (std::vector<std::pair<std::string, std::string>>{{"a", "old"}}));
}

}  // namespace
}  // namespace halyard
