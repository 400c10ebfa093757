// The history of reads: every read kept whole, little room for what did not
// change, bounded by size and age with the oldest going first, and a file
// that is not ours refused and left alone.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "../support/TempFolder.h"
#include "store/HistorySettings.h"
#include "store/HistoryWriter.h"
#include "store/ReadHistory.h"

namespace halyard {
namespace {

using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;

// The identity under which most reads here are kept; Info uses it unless given another.
constexpr const char* kGateway = "00A0C5-HG2200-ALPHA001";

// Every read carries the device name "Gateway", so reads kept without an identity still match by
// that name.
KeptReadInfo Info(const std::string& path, const std::string& identity = kGateway) {
    KeptReadInfo info;
    info.identity = identity;
    info.deviceName = "Gateway";
    info.operation = "read";
    info.path = path;
    info.dataModelRoot = "InternetGatewayDevice.";
    return info;
}

// `count` parameters whose values carry `day`, so each day's read differs
// from the last in every `changeEvery`-th row only.
std::vector<KeptRow> Rows(int count, int day, int changeEvery) {
    std::vector<KeptRow> rows;
    for (int i = 0; i < count; ++i) {
        KeptRow row;
        row.name =
            "InternetGatewayDevice.LANDevice.1.Hosts.Host." + std::to_string(i + 1) + ".HostName";
        // Row i carries the day only when i is a multiple of changeEvery; changeEvery 1 changes
        // every row, and 0 changes none. For example, Rows(5000, 2, 100) differs from day 1 in 50
        // rows.
        const bool changes = changeEvery > 0 && i % changeEvery == 0;
        row.value = "host-" + std::to_string(i) + "-" + std::to_string(changes ? day : 0);
        row.type = "xsd:string";
        row.writable = i % 2 == 0;
        rows.push_back(row);
    }
    return rows;
}

TEST(ReadHistory, KeepsEveryFieldAndListsTheOwnersReadsNewestFirst) {
    TempFolder folder;
    // pathBeside derives the history file's place from the settings file.
    const auto file = ReadHistory::pathBeside(folder.path() / "settings.sqlite");
    ReadHistory history(file);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The constructor creates the file, readable and writable by its owner only.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    KeptRow odd;
    odd.name = "InternetGatewayDevice.X_Odd";
    // The explicit length keeps the embedded NUL that a C string would stop at. Together with the
    // comma, quotes and CRLF, it checks that values round-trip exactly.
    odd.value = std::string("nul\0byte,\"quoted\"\r\nline", 24);
    odd.type = "xsd:string";
    odd.writable = true;
    odd.notification = "active";
    odd.accessList = "Subscriber";
    odd.known |= KeptRow::kAttributesKnown;
    std::vector<KeptRow> first = Rows(3, 1, 1);
    first.push_back(odd);

    KeptReadInfo info = Info("InternetGatewayDevice.");
    // Setting the time 1234 ms in the past checks that the given takenMs is kept, not replaced by
    // the time of writing.
    const std::int64_t taken = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count() -
                               1234;
    info.takenMs = taken;
    const std::int64_t a = history.keep(info, first);
    KeptReadInfo stopped = Info("InternetGatewayDevice.");
    stopped.complete = false;
    const std::int64_t b = history.keep(stopped, Rows(2, 2, 1));
    // A different path and a different identity, which the filtered list below must leave out.
    history.keep(Info("InternetGatewayDevice.Time."), Rows(1, 1, 1));
    history.keep(Info("InternetGatewayDevice.", "00A0C5-HG2200-OTHER"), Rows(1, 1, 1));

    const auto loaded = history.load(a);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->rows, first);
    EXPECT_EQ(loaded->info.takenMs, taken);
    EXPECT_EQ(loaded->info.dataModelRoot, "InternetGatewayDevice.");
    EXPECT_EQ(loaded->info.rowCount, 4u);
    EXPECT_TRUE(loaded->info.complete);

    // By identity, letter case aside, whatever the device is called now.
    const auto reads =
        history.list({"00a0c5-hg2200-alpha001", "Renamed"}, std::string("InternetGatewayDevice."));
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].id, b);
    EXPECT_FALSE(reads[0].complete);
    EXPECT_EQ(reads[1].id, a);
    // Without a path filter, all three reads under kGateway are listed.
    EXPECT_EQ(history.list({kGateway, ""}).size(), 3u);
    // A device with no identity pinned: every read kept under its name.
    history.keep(Info("InternetGatewayDevice.", ""), Rows(1, 1, 1));
    // With no identity to match, list goes by device name. Every read here was taken as "Gateway",
    // so all five come back, including the other identity's.
    EXPECT_EQ(history.list({"", "Gateway"}).size(), 5u);
    EXPECT_EQ(history.list({"", "Other"}).size(), 0u);
    // An unknown id loads as an empty result, not an exception.
    EXPECT_FALSE(history.load(9999));
}

// A read much like the last costs far less than its rows' bytes, and the
// file opened again holds what was kept.
TEST(ReadHistory, AReadMuchLikeTheLastGrowsTheFileByLessThanItsRawSize) {
    TempFolder folder;
    const auto file = folder.path() / "history.sqlite";
    std::uint64_t before = 0;
    std::uint64_t raw = 0;
    {
        ReadHistory history(file);
        history.keep(Info("InternetGatewayDevice."), Rows(5000, 1, 100));
        before = history.usedBytes();
        const auto second = Rows(5000, 2, 100);
        // RawSize of the second read is the growth bound's basis, since only 50 of its 5000 rows
        // differ from the first.
        raw = RawSize(second);
        history.keep(Info("InternetGatewayDevice."), second);
        EXPECT_LT(history.usedBytes() - before, raw / 10)
            << "grew " << history.usedBytes() - before << " for " << raw << " raw bytes";
    }
    // The first object is destroyed before reopening, so this checks what reached the file.
    ReadHistory again(file);
    const auto reads = again.listAll();
    ASSERT_EQ(reads.size(), 2u);
    // listAll is newest first, so reads[0] is the day-2 read.
    EXPECT_EQ(again.load(reads[0].id)->rows, Rows(5000, 2, 100));
    EXPECT_EQ(again.load(reads[1].id)->rows, Rows(5000, 1, 100));
}

TEST(ReadHistory, TheSizeLimitDropsTheOldestReadsFirst) {
    TempFolder folder;
    HistoryLimits limits;
    limits.maxBytes = 512 * 1024;
    ReadHistory history(folder.path() / "history.sqlite", limits);
    std::vector<std::int64_t> kept;
    // Every read new from top to bottom: nothing to share with the last.
    for (int day = 1; day <= 40; ++day) kept.push_back(history.keep(Info("X."), Rows(500, day, 1)));
    EXPECT_LE(history.usedBytes(), limits.maxBytes);
    const auto reads = history.listAll();
    ASSERT_FALSE(reads.empty());
    ASSERT_LT(reads.size(), kept.size());
    // What is left is the newest ones, in an unbroken run.
    for (std::size_t i = 0; i < reads.size(); ++i)
        EXPECT_EQ(reads[i].id, kept[kept.size() - 1 - i]);
    // The oldest survivor is day 40 - n + 1; for example, with 12 left it is day 29.
    EXPECT_EQ(history.load(reads.back().id)->rows,
              Rows(500, 40 - static_cast<int>(reads.size()) + 1, 1));

    // A read larger than the whole limit is refused with a warning; the
    // others stay.
    std::string warning;
    // 20000 fresh rows exceed the whole limit, so keep returns 0 and only fills the warning.
    EXPECT_EQ(history.keep(Info("X."), Rows(20000, 99, 1), &warning), 0);
    EXPECT_NE(warning.find("larger than the history may hold"), std::string::npos) << warning;
}

TEST(ReadHistory, TheAgeLimitDropsReadsOlderThanIt) {
    TempFolder folder;
    HistoryLimits limits;
    limits.maxAgeDays = 30;
    ReadHistory history(folder.path() / "history.sqlite", limits);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    KeptReadInfo old = Info("X.");
    // 31LL keeps the product in 64 bits: 31 days is 2,678,400,000 ms, past the range of int.
    old.takenMs = now - 31LL * 24 * 3600 * 1000;
    KeptReadInfo recent = Info("X.");
    recent.takenMs = now - 29LL * 24 * 3600 * 1000;
    history.keep(old, Rows(10, 1, 1));
    // With maxAgeDays 30, the 31-day-old read is dropped and the 29-day-old one stays.
    const std::int64_t keptId = history.keep(recent, Rows(10, 2, 1));
    const auto reads = history.listAll();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].id, keptId);
    EXPECT_EQ(history.load(keptId)->rows, Rows(10, 2, 1));
}

// A file that is not a Halyard history is refused, named, and left byte
// for byte as it was.
TEST(ReadHistory, ADamagedOrForeignFileIsRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* says;
    };
    const Case cases[] = {
        {"not a database",
         [](const std::filesystem::path& file) { WriteFileBytes(file, std::string(4096, 'x')); },
         "is damaged or not a Halyard history"},
        {"another program's database",
         [](const std::filesystem::path& file) {
             // A valid SQLite database with an unrelated table earns the narrower "is not a
             // Halyard history" message.
             sqlite3* db = nullptr;
             sqlite3_open(file.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "is not a Halyard history"},
        {"a history cut short",
         [](const std::filesystem::path& file) {
             { ReadHistory(file).keep(Info("X."), Rows(2000, 1, 1)); }
             const std::string whole = ReadFileBytes(file);
             WriteFileBytes(file, whole.substr(0, 50));
             std::filesystem::remove(file.string() + "-wal");
             std::filesystem::remove(file.string() + "-shm");
         },
         "is damaged or not a Halyard history"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto file = folder.path() / "history.sqlite";
        c.make(file);
        // The bytes are taken before opening, so the check at the end proves the refusal wrote
        // nothing.
        const std::string bytes = ReadFileBytes(file);
        try {
            // The constructor must throw HistoryError, and reaching the next line fails the case.
            ReadHistory history(file);
            ADD_FAILURE() << "opened";
        } catch (const HistoryError& error) {
            const std::string message = error.what();
            // The message must name the file's path as well as the reason.
            EXPECT_NE(message.find(file.string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
        EXPECT_EQ(ReadFileBytes(file), bytes);
    }
}

// The writer keeps reads on its own thread; a file it cannot use is a
// warning for each read, never an exception, and reads go on.
TEST(HistoryWriter, WritesOffTheCallersThreadAndWarnsOfAFileItCannotUse) {
    TempFolder folder;
    const auto good = folder.path() / "history.sqlite";
    std::mutex mutex;
    std::vector<std::string> warnings;
    std::vector<std::int64_t> kept;
    {
        // The callbacks run on the writer's thread, so both lists are guarded by mutex. Passing {}
        // uses default limits.
        HistoryWriter writer(
            good, {},
            [&](const std::string& message) {
                std::lock_guard lock(mutex);
                warnings.push_back(message);
            },
            [&](std::int64_t id, const KeptReadInfo&) {
                std::lock_guard lock(mutex);
                kept.push_back(id);
            });
        writer.keep(Info("X."), Rows(100, 1, 1));
        writer.keep(Info("X."), Rows(100, 2, 1));
        // flush must return only once both queued reads are written, since kept is checked right
        // after.
        writer.flush();
        std::lock_guard lock(mutex);
        EXPECT_EQ(kept.size(), 2u);
        EXPECT_TRUE(warnings.empty());
    }
    // Once the writer is destroyed, the file opened directly holds both reads.
    EXPECT_EQ(ReadHistory(good).listAll().size(), 2u);

    const auto foreign = folder.path() / "foreign.sqlite";
    WriteFileBytes(foreign, "not a database at all, just some text that is long enough");
    // Opening a text file does not throw here. Each keep instead yields its own warning, hence 2
    // for two reads.
    HistoryWriter writer(foreign, {}, [&](const std::string& message) {
        std::lock_guard lock(mutex);
        warnings.push_back(message);
    });
    writer.keep(Info("X."), Rows(10, 1, 1));
    writer.keep(Info("X."), Rows(10, 2, 1));
    writer.flush();
    std::lock_guard lock(mutex);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("damaged or not a Halyard history"), std::string::npos);
}

TEST(HistorySettings, LimitsAreStoredAndReadBackWithDefaultsForNonsense) {
    TempFolder folder;
    SettingsRegistry registry(folder.path() / "settings.sqlite");
    EXPECT_EQ(ReadHistoryLimits(registry).maxBytes, HistoryLimits::kDefaultMaxBytes);
    EXPECT_EQ(ReadHistoryLimits(registry).maxAgeDays, HistoryLimits::kDefaultMaxAgeDays);
    // The limits are given as {bytes, days}. An age limit of 0 reads back as 0, not as the
    // default.
    WriteHistoryLimits(registry, {64ull * 1024 * 1024, 0});
    EXPECT_EQ(ReadHistoryLimits(registry).maxBytes, 64ull * 1024 * 1024);
    EXPECT_EQ(ReadHistoryLimits(registry).maxAgeDays, 0);
    // Raw values under HistoryMaxMiB and HistoryMaxDays: a non-number and a negative number both
    // fall back to the defaults.
    registry.write([](RegistryWriter& writer) {
        writer.setValue("Software\\Halyard", "HistoryMaxMiB", "lots");
        writer.setValue("Software\\Halyard", "HistoryMaxDays", "-3");
    });
    EXPECT_EQ(ReadHistoryLimits(registry).maxBytes, HistoryLimits::kDefaultMaxBytes);
    EXPECT_EQ(ReadHistoryLimits(registry).maxAgeDays, HistoryLimits::kDefaultMaxAgeDays);
}

}  // namespace
}  // namespace halyard
