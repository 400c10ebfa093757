// Every read kept, any two compared: halyard-cli against the simulated
// gateway, around a change of its own, and on two exported files.
#include <nlohmann/json.hpp>

#include <set>
#include <thread>

#include "../support/ScriptedDevice.h"
#include "../support/TempFolder.h"
#include "../support/WaitFor.h"
#include "CliSimFixture.h"
#include "cli/ExitCodes.h"
#include "store/ReadHistory.h"

namespace halyard::test {
namespace {

// kConnection ends with a dot, so it names an object; appending "Name" gives one of its parameters
// and appending "PortMapping." gives a table under it, and history and compare match reads by this
// exact path.
const std::string kConnection =
    "InternetGatewayDevice.WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.";
// The table that add-object grows below. The device answers with instance 1, so that instance's
// parameters appear under kPortMapping + "1.".
const std::string kPortMapping = kConnection + "PortMapping.";

// CliSim already supplies the simulated gateway and its device entry; this fixture adds only where
// the history store lives.
class CliHistory : public CliSim {
  protected:
    // The history file sits beside the settings file that SettingsRegistry::defaultPath names, so
    // a file planted here is the one the CLI opens.
    std::filesystem::path historyFile() const {
        return ReadHistory::pathBeside(SettingsRegistry::defaultPath());
    }
};

// "change name" of each entry of compare's JSON.
std::set<std::string> Entries(const nlohmann::json& changes) {
    // A set drops order and duplicates, so compare's output order does not matter; two entries
    // with the same change and name would count as one.
    std::set<std::string> entries;
    for (const auto& change : changes) {
        // For example, {"change": "changed", "name": "X.Name"} gives "changed X.Name".
        entries.insert(change["change"].get<std::string>() + " " +
                       change["name"].get<std::string>());
    }
    return entries;
}

TEST_F(CliHistory, ReadsAroundASetAndAnAddObjectCompareAsExactlyThoseChanges) {
    // The order is what compare relies on: a read, the set, the add-object, then a second read.
    // With no IDs, compare takes the two newest reads.
    startSimAndDevice();
    ASSERT_EQ(cli({"get", "Gateway", kConnection}).code, 0);
    ASSERT_EQ(cli({"set", "Gateway", kConnection + "Name", "wan_renamed"}).code, 0);
    // add-object prints the new instance number; "1\n" pins the instance that the later
    // expectations name.
    ASSERT_EQ(cli({"add-object", "Gateway", kPortMapping}).out, "1\n");
    const auto second = cli({"get", "Gateway", kConnection, "--format", "json"});
    ASSERT_EQ(second.code, 0) << second.err;
    // The second read must be kept without a history warning, or compare would find fewer reads.
    EXPECT_EQ(second.err.find("Warning"), std::string::npos) << second.err;

    // Two reads of the path, newest first; the set and the add-object are
    // not reads and are not kept.
    const auto listed = run({"history", "Gateway", "--format", "json"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    const auto reads = nlohmann::json::parse(listed.out);
    // Only the two gets are listed; the set and add-object left no entries.
    ASSERT_EQ(reads.size(), 2u) << listed.out;
    for (const auto& read : reads) {
        EXPECT_EQ(read["path"], kConnection);
        EXPECT_EQ(read["operation"], "read");
        EXPECT_EQ(read["complete"], true);
        EXPECT_EQ(read["identity"], "00A0C5-HG2200-CV22000001") << read;
    }
    // IDs grow with each kept read and history lists newest first, so reads[0] is the later read.
    EXPECT_GT(reads[0]["id"].get<int>(), reads[1]["id"].get<int>());
    EXPECT_EQ(nlohmann::json::parse(
                  run({"history", "Gateway", "--path", kConnection, "--format", "json"}).out)
                  .size(),
              2u);
    // A path with no kept read prints nothing on standard output and says so on standard error.
    const auto otherPath = run({"history", "Gateway", "--path", "InternetGatewayDevice.Time."});
    EXPECT_EQ(otherPath.out, "");
    EXPECT_EQ(otherPath.err, "No reads kept for Gateway.\n");

    // Without IDs, compare puts the older of the two newest reads on the old side.
    const auto json = run({"compare", "Gateway", "--format", "json"});
    // kExitChanged differs from kExitSuccess, so a script can tell a difference from none by the
    // exit code alone.
    EXPECT_EQ(json.code, cli::kExitChanged) << json.err;
    const auto changes = nlohmann::json::parse(json.out);
    // The two fixed changes are the renamed Name and the entry count that rose with the new
    // instance. Every "added" entry under instance 1 is gathered below because how many parameters
    // the instance has is not fixed here.
    std::set<std::string> expected = {"changed " + kConnection + "Name",
                                      "changed " + kConnection + "PortMappingNumberOfEntries"};
    std::size_t added = 0;
    for (const std::string& entry : Entries(changes)) {
        // rfind(prefix, 0) == 0 is a starts-with test, because rfind only tries position 0.
        if (entry.rfind("added " + kPortMapping + "1.", 0) == 0) {
            ++added;
            expected.insert(entry);
        }
    }
    // Equal sets mean nothing beyond the two changes and the instance's additions was reported,
    // and no removals.
    EXPECT_EQ(Entries(changes), expected) << json.out;
    EXPECT_TRUE(expected.count("added " + kPortMapping + "1."));
    EXPECT_TRUE(expected.count("added " + kPortMapping + "1.PortMappingProtocol"));
    // More than 5 added entries: the instance object itself plus its parameters.
    EXPECT_GT(added, 5u);
    for (const auto& change : changes) {
        if (change["name"] == kConnection + "Name") {
            EXPECT_EQ(change["oldValue"], "wan_ip");
            EXPECT_EQ(change["newValue"], "wan_renamed");
        }
    }

    // The table for a person; the two reads named by their IDs give the same.
    const auto table = run({"compare", "Gateway"});
    EXPECT_EQ(table.code, cli::kExitChanged);
    // The summary counts must match the JSON. For example, 9 added entries give "2 changed, 9
    // added, 0 removed.".
    EXPECT_NE(table.out.find("2 changed, " + std::to_string(added) + " added, 0 removed."),
              std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find("wan_ip -> wan_renamed"), std::string::npos) << table.out;
    const std::string older = std::to_string(reads[1]["id"].get<int>());
    const std::string newer = std::to_string(reads[0]["id"].get<int>());
    // Naming the older then the newer ID explicitly must reproduce the default comparison byte for
    // byte.
    const auto byIds = run({"compare", "Gateway", older, newer, "--format", "json"});
    EXPECT_EQ(byIds.out, json.out);
    // Backwards, the instance was removed.
    const auto back = run({"compare", "Gateway", newer, older, "--format", "csv"});
    EXPECT_EQ(back.code, cli::kExitChanged);
    EXPECT_EQ(back.out.rfind("Change,Name,Old Value,New Value,", 0), 0u) << back.out;
    // A removed row has the old value (TCP here) followed by an empty new value.
    EXPECT_NE(back.out.find("removed," + kPortMapping + "1.PortMappingProtocol,TCP,,"),
              std::string::npos)
        << back.out;

    // Read again with nothing changed: a script watching the device sees 0.
    ASSERT_EQ(cli({"get", "Gateway", kConnection}).code, 0);
    // The two newest reads are now the second read and this one, with nothing changed between
    // them.
    const auto same = run({"compare", "Gateway"});
    EXPECT_EQ(same.code, cli::kExitSuccess) << same.out << same.err;
    EXPECT_NE(same.out.find("No differences."), std::string::npos) << same.out;

    // Wrong reads are usage errors.
    EXPECT_EQ(run({"compare", "Gateway", "999"}).code, cli::kExitUsage);
    EXPECT_EQ(run({"compare", "Gateway", "--path", "InternetGatewayDevice.Time."}).code,
              cli::kExitUsage);
}

// A history file that is not ours: the read goes on and says so once, the
// file stays as it was, and compare names the file.
TEST_F(CliHistory, AHistoryThatCannotBeUsedIsAWarningNotAFailedRead) {
    startSimAndDevice();
    std::filesystem::create_directories(historyFile().parent_path());
    // 8192 copies of one byte, which is not the layout of a history file.
    const std::string garbage(8192, '\x5a');
    WriteFileBytes(historyFile(), garbage);
    // The read itself must still succeed and print the value.
    const auto read = cli({"get", "Gateway", kConnection + "Name"});
    EXPECT_EQ(read.code, cli::kExitSuccess);
    EXPECT_NE(read.out.find("wan_ip"), std::string::npos) << read.out;
    EXPECT_NE(read.err.find("Warning: The read was not kept in the history. The history file " +
                            historyFile().string() + " is damaged or not a Halyard history"),
              std::string::npos)
        << read.err;
    // The file is left byte for byte as planted; the read did not rewrite or replace it.
    EXPECT_EQ(ReadFileBytes(historyFile()), garbage);
    const auto compare = run({"compare", "Gateway"});
    // compare cannot work without the history, so it fails with kExitStore, unlike the read.
    EXPECT_EQ(compare.code, cli::kExitStore);
    EXPECT_NE(compare.err.find("damaged or not a Halyard history"), std::string::npos);
}

// A read stopped for want of an answer keeps what it read, marked so; a
// device in the field that names no identity is kept under the device's name.
TEST_F(CliHistory, AStoppedReadIsKeptAndMarkedIncomplete) {
    // No simulator is started here; the scripted CPE on the thread below plays the device.
    addDevice(FreeLoopbackPort());
    // The scripted CPE runs on its own thread while the CLI call below blocks the main thread.
    std::thread device([&] {
        ScriptedDevice cpe("http://127.0.0.1:" + std::to_string(acsPort_) + "/acs");
        // WaitFor retries the Inform until the CLI's listener accepts it. If it never does, the
        // thread just ends and the expectations fail.
        if (!WaitFor([&] {
                // The Inform carries no DeviceId, so the read is kept under the device's name,
                // Gateway.
                return !cpe.post(CpeEnvelope("1", "<cwmp:Inform></cwmp:Inform>")).failed;
            })) {
            return;
        }
        // An empty POST tells the ACS the CPE has no more requests, so the ACS can send its
        // GetParameterNames.
        cpe.post("");
        // The CPE answers with one name and then posts nothing more, so the read waits until the
        // 2-second timeout stops it.
        cpe.post(CpeEnvelope("acs:GetNames",
                             "<cwmp:GetParameterNamesResponse><ParameterList><ParameterInfoStruct>"
                             "<Name>InternetGatewayDevice.DeviceInfo.Uptime</Name><Writable>0"
                             "</Writable></ParameterInfoStruct></ParameterList>"
                             "</cwmp:GetParameterNamesResponse>"));
    });
    const auto result = cli({"get", "Gateway", "InternetGatewayDevice.DeviceInfo.", "--listen-only",
                             "--timeout", "2", "--format", "csv"});
    // The thread is joined before checking, so it never outlives the CLI call.
    device.join();
    EXPECT_EQ(result.code, cli::kExitStopped);
    // The stopped read was kept with no history warning.
    EXPECT_EQ(result.err.find("Warning"), std::string::npos) << result.err;
    const auto listed = run({"history", "Gateway", "--format", "csv"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    // The row for the kept read ends with "incomplete" instead of a complete mark, with CSV's CRLF
    // row end.
    EXPECT_NE(listed.out.find(",read,InternetGatewayDevice.DeviceInfo.,1,incomplete\r\n"),
              std::string::npos)
        << listed.out;
}

// Two exports compared without a device, quoted values and line breaks
// included.
TEST_F(CliHistory, CompareFilesReadsTwoExports) {
    TempFolder folder;
    const auto a = folder.path() / "a.csv";
    // b holds tab-separated text under a .txt name; it is compared against the comma-separated a
    // all the same.
    const auto b = folder.path() / "b.txt";
    const auto c = folder.path() / "c.csv";
    // The quotes around "one line" are stripped, so its value has no quotes.
    WriteFileBytes(a,
                   "\"Name\",\"Value\"\r\n"
                   "D.Plain,abc\r\n"
                   "D.Banner,\"one line\"\r\n"
                   "D.Gone,x\r\n");
    // Inside quotes, doubled quotes stand for one quote, and the CRLF belongs to the value rather
    // than ending the row. The tab inside D.New's quotes is also part of its value.
    WriteFileBytes(b,
                   "Name\tValue\r\n"
                   "D.Plain\tabc\r\n"
                   "D.Banner\t\"two, \"\"quoted\"\"\r\nlines\"\r\n"
                   "D.New\t\"a\tb\"\r\n");
    WriteFileBytes(c, "Name,Value\r\nD.Plain,\"never closed\r\n");

    const auto compared = run({"compare", "--files", a.string(), b.string(), "--format", "json"});
    EXPECT_EQ(compared.code, cli::kExitChanged) << compared.err;
    const auto changes = nlohmann::json::parse(compared.out);
    // D.Plain is the same in both files and is not listed. D.Gone is only in a, so it is removed;
    // D.New is only in b, so it is added.
    EXPECT_EQ(Entries(changes),
              (std::set<std::string>{"changed D.Banner", "added D.New", "removed D.Gone"}));
    for (const auto& change : changes) {
        if (change["name"] == "D.Banner") {
            EXPECT_EQ(change["newValue"], "two, \"quoted\"\r\nlines");
        }
        if (change["name"] == "D.New") {
            EXPECT_EQ(change["newValue"], "a\tb");
        }
    }
    // The same file twice gives no differences and exit success.
    EXPECT_EQ(run({"compare", "--files", a.string(), a.string()}).code, cli::kExitSuccess);

    const auto broken = run({"compare", "--files", a.string(), c.string()});
    // A file that cannot be parsed is a usage error, and the message names the line where the
    // quote opened.
    EXPECT_EQ(broken.code, cli::kExitUsage);
    EXPECT_NE(broken.err.find(c.string() + " is not an export of results: a quoted field opened "
                                           "on line 2 never ends"),
              std::string::npos)
        << broken.err;
    // A file that does not exist is also a usage error.
    EXPECT_EQ(run({"compare", "--files", a.string(), (folder.path() / "none.csv").string()}).code,
              cli::kExitUsage);
    // Device reads and --files exclude each other, so a device name with --files is refused.
    EXPECT_EQ(run({"compare", "Gateway", "--files", a.string(), b.string()}).code, cli::kExitUsage);
}

TEST_F(CliHistory, TheLimitsAreSetOnceForEveryDevice) {
    // No device is named, so the limits apply to the whole history. The size is in MiB, and an age
    // of 0 means no age limit.
    const auto set = run({"history", "--max-size", "64", "--max-age", "0"});
    EXPECT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.out, "History limits: 64 MiB, no age limit.\n");
    // Setting only the age keeps the earlier 64 MiB: the limits persist between runs.
    EXPECT_EQ(run({"history", "--max-age", "90"}).out, "History limits: 64 MiB, 90 days.\n");
    // A size of 0 is refused, unlike an age of 0.
    EXPECT_EQ(run({"history", "--max-size", "0"}).code, cli::kExitUsage);
    // An unknown device is not an error: exit 0, with the message on standard error.
    const auto none = run({"history", "Nobody"});
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.err, "No reads kept for Nobody.\n");
}

}  // namespace
}  // namespace halyard::test
