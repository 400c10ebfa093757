// The history of reads: two 100,000-parameter reads with 100 values changed
// between them (how long keeping each takes, how long comparing them takes,
// and how much the file grows for the second against its raw size), then a
// year of daily 1,000-parameter reads (the file's size at the end).
//   bench-history [PARAMETERS] [CHANGES]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "store/ReadComparison.h"
#include "store/ReadHistory.h"

namespace {

using halyard::KeptReadInfo;
using halyard::KeptRow;
using halyard::ReadHistory;
using Clock = std::chrono::steady_clock;

// Measures wall time on the steady clock, which system clock changes cannot move, as fractional
// milliseconds, so short keeps and compares still show their fraction.
double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Rows of the shape a gateway reports: deep instance paths, addresses,
// counters and flags. `day` changes the values of every `changeEvery`-th row.
std::vector<KeptRow> MakeRows(std::size_t count, std::size_t day, std::size_t changeEvery) {
    // Six leaves per host: row i is leaf i % 6 of host i / 6 + 1, so row 8 is Host.2.HostName.
    static const char* const kLeaves[] = {"IPAddress", "MACAddress", "HostName",
                                          "Active",    "BytesSent",  "LeaseTimeRemaining"};
    std::vector<KeptRow> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        KeptRow row;
        row.name = "InternetGatewayDevice.LANDevice.1.Hosts.Host." + std::to_string(i / 6 + 1) +
                   "." + kLeaves[i % 6];
        // A row changes when its index modulo changeEvery equals changeEvery / 2. With 100,000
        // rows and changeEvery 1000, rows 500, 1500, … 99500 change, which is 100 rows. A
        // changeEvery of 0 changes no row.
        const bool changes = changeEvery > 0 && i % changeEvery == changeEvery / 2;
        // The base value depends only on i, so unchanged rows are identical from day to day.
        // Changed rows gain a "-dayN" suffix; row 1, for example, is "value-7919" plus that suffix
        // if it changes.
        row.value = "value-" + std::to_string(i * 7919 % 100003) +
                    (changes ? "-day" + std::to_string(day) : std::string());
        // Type and writability follow the leaf: Active (leaf 3) is the only boolean, and HostName
        // (leaf 2) is the only writable one.
        row.type = i % 6 == 3 ? "xsd:boolean" : "xsd:string";
        row.writable = i % 6 == 2;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Every kept read shares the same identity, device name, operation and path, so only takenMs tells
// the reads apart.
KeptReadInfo Info(std::int64_t takenMs) {
    KeptReadInfo info;
    info.identity = "00A0C5-HG2200-BENCH";
    info.deviceName = "Bench";
    info.operation = "read";
    info.path = "InternetGatewayDevice.";
    info.takenMs = takenMs;
    return info;
}

// Size of the file plus its "-wal" sibling. A missing main file counts as 0, and a missing "-wal"
// file adds nothing; ec is reset by each call.
std::uintmax_t FileBytes(const std::filesystem::path& file) {
    std::error_code ec;
    std::uintmax_t total = std::filesystem::file_size(file, ec);
    if (ec) total = 0;
    const auto wal = std::filesystem::file_size(file.string() + "-wal", ec);
    return ec ? total : total + wal;
}

}  // namespace

int main(int argc, char** argv) {
    // Unparsable arguments read as 0.
    const std::size_t parameters = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    const std::size_t changes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100;
    // mkdtemp rewrites the XXXXXX in place, so pattern then names the folder it created.
    char pattern[] = "/tmp/bench-history-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const std::filesystem::path folder = pattern;
    // Epoch milliseconds from the system clock, used to date the kept reads relative to the
    // present.
    const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    try {
        {
            ReadHistory history(folder / "large.sqlite");
            // parameters / changes is the stride between changed rows: with the defaults, 100000 /
            // 100 = 1000, so 100 rows differ between the two reads.
            const auto first = MakeRows(parameters, 1, parameters / changes);
            const auto second = MakeRows(parameters, 2, parameters / changes);
            auto start = Clock::now();
            // The first read is dated one second before the second, so the two are kept in time
            // order.
            history.keep(Info(nowMs - 1000), first);
            const double keepFirst = MsSince(start);
            // usedBytes taken around the second keep only; the difference is what the second read
            // added to the store.
            const std::uint64_t before = history.usedBytes();
            start = Clock::now();
            const std::int64_t secondId = history.keep(Info(nowMs), second);
            const double keepSecond = MsSince(start);
            const std::uint64_t growth = history.usedBytes() - before;

            start = Clock::now();
            // Takes the first read's id to be one less than the second's.
            const auto older = history.load(secondId - 1);
            const auto newer = history.load(secondId);
            const double load = MsSince(start);
            start = Clock::now();
            const auto differences = halyard::CompareReads(older->rows, newer->rows);
            const double compare = MsSince(start);
            std::printf(
                "params=%zu changed=%zu differences=%zu keep_first_ms=%.0f keep_second_ms=%.0f "
                "load_both_ms=%.0f compare_ms=%.1f\n",
                parameters, changes, differences.size(), keepFirst, keepSecond, load, compare);
            // Growth is shown as a percentage of the second read's RawSize, the measure of how
            // much keeping a near-duplicate read costs.
            std::printf("second_read_raw_bytes=%llu history_growth_bytes=%llu (%.2f%% of raw)\n",
                        static_cast<unsigned long long>(halyard::RawSize(second)),
                        static_cast<unsigned long long>(growth),
                        100.0 * static_cast<double>(growth) /
                            static_cast<double>(halyard::RawSize(second)));
        }
        {
            // A year of daily reads of a 1,000-parameter device, 2% of the
            // values (counters, leases) new every day.
            const auto file = folder / "year.sqlite";
            ReadHistory history(file);
            std::uint64_t raw = 0;
            const auto start = Clock::now();
            for (std::size_t day = 1; day <= 365; ++day) {
                // A stride of 50 changes 20 of the 1,000 rows each day (rows 25, 75, …, 975), the
                // 2% named above.
                const auto rows = MakeRows(1000, day, 50);
                raw += halyard::RawSize(rows);
                // Day d is dated (365 − d) days of 86,400,000 ms before now: day 1 is 364 days
                // back and day 365 is now.
                history.keep(Info(nowMs - static_cast<std::int64_t>(365 - day) * 86'400'000), rows);
            }
            // The line contrasts usedBytes with the bytes on disk, including the "-wal" file.
            std::printf(
                "year_of_daily_1000_param_reads: reads=%zu raw_bytes=%llu history_used_bytes=%llu "
                "file_bytes=%llu total_ms=%.0f\n",
                history.listAll().size(), static_cast<unsigned long long>(raw),
                static_cast<unsigned long long>(history.usedBytes()),
                static_cast<unsigned long long>(FileBytes(file)), MsSince(start));
        }
    } catch (const halyard::HistoryError& error) {
        // The temporary folder is removed on this path too before exiting with 1.
        std::fprintf(stderr, "failed: %s\n", error.what());
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::filesystem::remove_all(folder);
    return 0;
}
