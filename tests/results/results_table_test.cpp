/*
 * Tests ResultsTable's case-insensitive name index, its sorts, per-row attributes, change counts,
 * row visitors and filling from one thread while another reads, plus SortCompare and the ASCII
 * case helpers. A randomized run mixes appends, batched edits through edit() and its Editor, value
 * changes, sorts and clears, and after each step checks findRow and findRowExact against
 * ScanFirst, a plain top-down scan of a copy of the rows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "results/ResultsTable.h"
#include "util/AsciiCase.h"

namespace halyard {
namespace {

// What the index must agree with: the first row from the top whose name
// equals, ignoring ASCII letter case.
std::optional<std::size_t> ScanFirst(const std::vector<ResultRow>& rows, std::string_view name,
                                     bool exact) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Exact lookups compare bytes; the other kind compares names with ASCII letters folded.
        if (exact ? rows[i].name == name : FoldAsciiCase(rows[i].name) == FoldAsciiCase(name)) {
            return i;
        }
    }
    return std::nullopt;
}

std::string RandomCase(std::string name, std::mt19937& rng) {
    for (char& c : name) {
        // Each byte is raised to a capital with a chance of one half; the unsigned char cast keeps
        // bytes above 0x7F from reaching toupper as negative values.
        if (rng() % 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

TEST(ResultsTable, IndexAgreesWithATopDownScan) {
    // A fixed seed, so a failing step can be replayed.
    std::mt19937 rng(20261212);
    // Names of many lengths (tails of 0..7 bytes past whole words), some
    // differing only in non-ASCII bytes, which do not fold.
    std::vector<std::string> pool;
    for (int i = 0; i < 150; ++i) pool.push_back("igd.host." + std::to_string(i) + ".mac");
    // Runs of 0 to 19 x's, the empty name included.
    for (int i = 0; i < 20; ++i) pool.push_back(std::string(static_cast<std::size_t>(i), 'x'));
    pool.push_back("caf\xe9");
    pool.push_back("caf\xc9");
    pool.push_back("a_b");
    pool.push_back("a" + std::string(1, '\x7f') + "b");

    ResultsTable table;
    auto pick = [&] { return RandomCase(pool[rng() % pool.size()], rng); };
    // Of 100 draws: 45 append, 25 edit, 10 set a value, 17 sort, 3 clear; a value draw on an empty
    // table falls through to a sort.
    for (int step = 0; step < 3000; ++step) {
        const unsigned op = rng() % 100;
        if (op < 45) {
            table.appendRow(pick(), std::to_string(step));
        } else if (op < 70) {
            table.edit([&](ResultsTable::Editor& rows) {
                const std::string name = pick();
                const auto before = rows.findRow(name);
                const std::size_t row = rows.findOrAppendRow(name);
                // findOrAppendRow has to return the first existing match, or else the index of a
                // new last row.
                if (before)
                    EXPECT_EQ(row, *before);
                else
                    EXPECT_EQ(row, rows.rowCount() - 1);
                rows.setValue(row, "edited");
            });
        } else if (op < 80 && table.rowCount() > 0) {
            table.setValue(rng() % table.rowCount(), std::to_string(rng() % 1000));
        } else if (op < 97) {
            table.sort(static_cast<int>(rng() % 2), rng() % 2 == 0);
        } else {
            table.clear();
        }
        // One copy of the rows serves all eight probes of this step.
        const std::vector<ResultRow> rows = table.rows();
        for (int probe = 0; probe < 8; ++probe) {
            const std::string name = pick();
            ASSERT_EQ(table.findRow(name), ScanFirst(rows, name, false))
                << name << " step " << step;
            ASSERT_EQ(table.findRowExact(name), ScanFirst(rows, name, true)) << name;
        }
    }
}

TEST(ResultsTable, SortFollowsTheCaseInsensitiveComparison) {
    ResultsTable table;
    for (const char* name : {"b", "_z", "A", "9", "10", "a", "B_"}) table.appendRow(name);
    table.sort(0, true);
    std::vector<std::string> names;
    for (const ResultRow& row : table.rows()) names.push_back(row.name);
    // Numbers by their value; "_" (0x5F) before every letter because capitals
    // compare as small letters; "A" and "a" tie and keep their order.
    EXPECT_EQ(names, (std::vector<std::string>{"9", "10", "_z", "A", "a", "b", "B_"}));

    // Descending, yet "A" still comes before "a": tied rows keep their order in both directions.
    table.sort(0, false);
    names.clear();
    for (const ResultRow& row : table.rows()) names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"B_", "b", "A", "a", "_z", "10", "9"}));
    // Row 2 holds "A", the first row from the top that matches "a" ignoring case.
    EXPECT_EQ(table.findRow("a"), 2u);  // the index follows the rows
}

TEST(ResultsTable, SortByValueColumn) {
    ResultsTable table;
    table.appendRow("n1", "zeta");
    table.appendRow("n2", "Alpha");
    table.appendRow("n3", "beta");
    // Values compare ignoring case too: Alpha, beta, zeta.
    table.sort(1, true);
    EXPECT_EQ(table.row(0).name, "n2");
    EXPECT_EQ(table.row(2).name, "n1");
    EXPECT_EQ(table.findRow("N1"), 2u);
}

TEST(ResultsTable, SortComparesTheFirst259BytesOnly) {
    const std::string prefix(259, 'p');
    ResultsTable table;
    table.appendRow(prefix + "z");
    table.appendRow(prefix + "a");
    table.appendRow(std::string(258, 'p') + "a");
    table.sort(0, true);
    // At byte 258, 'a' sorts before 'p', so the shorter name comes first.
    EXPECT_EQ(table.row(0).name, std::string(258, 'p') + "a");
    EXPECT_EQ(table.row(1).name, prefix + "z");  // ties beyond 259 bytes keep their order
    EXPECT_EQ(table.row(2).name, prefix + "a");
}

// Attributes stay with their row through a sort and go with a clear; one
// access list text serves every row that has it.
TEST(ResultsTable, AttributesFollowTheirRow) {
    ResultsTable table;
    table.appendRow("b", "2");
    table.appendRow("a", "1");
    table.appendRow("c", "3");
    table.setAttributes(0, 2, "Subscriber");
    table.setAttributes(1, 0, "");
    table.setAttributes(2, 4, "Subscriber");
    table.setAttributes(2, 255, "ignored");  // no level: the row keeps what it had
    // The rows show levels 0, 2 and 4 as "off", "active" and "4"; the 255 level left row 2 at 4.
    table.sort(0, true);
    EXPECT_EQ(table.rows(), (std::vector<ResultRow>{{"a", "1", false, "off", ""},
                                                    {"b", "2", false, "active", "Subscriber"},
                                                    {"c", "3", false, "4", "Subscriber"}}));
    std::vector<std::string> visited;
    table.forEachRowAttributes([&](std::string_view name, std::string_view level,
                                   std::string_view access) {
        visited.push_back(std::string(name) + "|" + std::string(level) + "|" + std::string(access));
    });
    EXPECT_EQ(visited,
              (std::vector<std::string>{"a|off|", "b|active|Subscriber", "c|4|Subscriber"}));
    std::string one;
    EXPECT_TRUE(table.visitRowAttributes(1, [&](std::string_view level, std::string_view access) {
        one = std::string(level) + "|" + std::string(access);
    }));
    EXPECT_EQ(one, "active|Subscriber");
    // Past the last row the visitor is not called and the result is false, so `one` keeps its
    // value.
    EXPECT_FALSE(
        table.visitRowAttributes(3, [&](std::string_view, std::string_view) { one = "!"; }));
    EXPECT_EQ(one, "active|Subscriber");
    table.clear();
    table.appendRow("d");
    // A row added after clear has no level or access text left over from before.
    EXPECT_EQ(table.row(0), (ResultRow{"d", "", false}));
}

TEST(SortCompare, Table) {
    struct Case {
        std::string a;
        std::string b;
        int sign;
    };
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"a", "b", -1},
        {"B", "a", 1},
        {"_", "a", -1},
        {"_", "A", -1},
        {"ab", "abc", -1},
        {"", "", 0},
        {"", "a", -1},
        {"10", "9", 1},
        {"\xe9", "\xc9", 1},
        {"\x80", "z", 1},
        {std::string(300, 'a') + "x", std::string(300, 'A') + "y", 0},
        // Runs of digits compare as numbers, wherever they stand.
        {"Host.2", "Host.10", -1},
        {"LANDevice.1.Hosts.Host.10.IPAddress", "LANDevice.1.Hosts.Host.9.MACAddress", 1},
        {"192.168.1.9", "192.168.1.10", -1},
        {"a007", "a7", 0},
        {"a0", "a00", 0},
        {"a0", "a1", -1},
        {"99999999", "100000000", -1},
        {"123456789", "1234567890", -1},
        {"12345678901", "12345678902", -1},
        {std::string(40, '9'), "1" + std::string(40, '0'), -1},
        {"x10y", "x10z", -1},
        {"x10", "x10a", -1},
        // A number sorts against other characters where its digits would.
        {"/", "0", -1},
        {"10", ":", -1},
        {"123456789012", "A", -1},
        {"Host.", "Host.1", -1},
    };
    for (const Case& c : cases) {
        const int r = SortCompare(c.a, c.b);
        // Only the sign of SortCompare's result counts, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(AsciiCase, EqualityAndHashAgreeOnEveryLength) {
    // Lengths 0 to 39 cover strings compared in several whole words plus every tail length.
    for (std::size_t n = 0; n < 40; ++n) {
        std::string lower, upper;
        for (std::size_t i = 0; i < n; ++i) {
            lower += static_cast<char>('a' + i % 26);
            upper += static_cast<char>('A' + i % 26);
        }
        EXPECT_TRUE(EqualsIgnoreAsciiCase(lower, upper)) << n;
        EXPECT_EQ(HashIgnoreAsciiCase(lower), HashIgnoreAsciiCase(upper)) << n;
        if (n > 0) {
            std::string other = lower;
            other[n - 1] = '_';  // differs from any letter by case bit tricks too
            EXPECT_FALSE(EqualsIgnoreAsciiCase(other, upper)) << n;
        }
    }
    // Only ASCII capitals fold; "@[`{" sit next to the letters and do not.
    EXPECT_FALSE(EqualsIgnoreAsciiCase("@[", "`{"));
    EXPECT_FALSE(EqualsIgnoreAsciiCase("\xc9", "\xe9"));
    // Only A to Z fold; '_' and bytes above 0x7F stay as they are.
    EXPECT_EQ(FoldAsciiCase("AbZ_\xc9"), "abz_\xc9");
}

// Values set again and again, longer and shorter, each row keeping its own;
// enough of them that the table stores its texts anew along the way.
TEST(ResultsTable, ValuesSetAgainKeepEveryRowsOwnText) {
    ResultsTable table;
    std::vector<ResultRow> expected;
    for (int i = 0; i < 50; ++i) {
        const std::string name = "Device.Item." + std::to_string(i);
        table.appendRow(name, "first");
        expected.push_back({name, "first", false});
    }
    for (int round = 0; round < 400; ++round) {
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Lengths run from 0 to 89 and change every round; every fifth round sets all values
            // empty.
            const std::size_t length = (round * 37 + i * 11) % 90;
            std::string value(length, static_cast<char>('a' + (round + i) % 26));
            if (round % 5 == 4) value.clear();
            table.setValue(i, value);
            expected[i].value = value;
        }
    }
    table.setWritable(3);
    expected[3].writable = true;
    EXPECT_EQ(table.rows(), expected);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Lookups by the folded name still find each row after all the rewriting.
        EXPECT_EQ(table.findRow(FoldAsciiCase(expected[i].name)), i);
    }
}

// A view that reads rows in place tells from these counts whether to insert
// rows, repaint the cells it shows, or start again.
TEST(ResultsTable, ChangeCountsTellAppendsEditsAndReorders) {
    struct Case {
        const char* what;
        void (*change)(ResultsTable&);
        std::size_t rows;
        bool reordered;
        bool cellsChanged;
    };
    const Case cases[] = {
        {"append", [](ResultsTable& t) { t.appendRow("c", "3"); }, 3, false, false},
        {"value", [](ResultsTable& t) { t.setValue(0, "changed"); }, 2, false, true},
        {"mark", [](ResultsTable& t) { t.setWritable(1); }, 2, false, true},
        {"sort", [](ResultsTable& t) { t.sort(0, true); }, 2, true, false},
        {"clear", [](ResultsTable& t) { t.clear(); }, 0, true, false},
        {"row out of range", [](ResultsTable& t) { t.setValue(5, "x"); }, 2, false, false},
    };
    for (const Case& c : cases) {
        ResultsTable table;
        table.appendRow("b", "2");
        table.appendRow("a", "1");
        const ResultsTable::ChangeCounts before = table.changeCounts();
        c.change(table);
        const ResultsTable::ChangeCounts after = table.changeCounts();
        EXPECT_EQ(after.rowCount, c.rows) << c.what;
        // Sort and clear count as reorders, which tells a view to start again; values and marks
        // only change cells.
        EXPECT_EQ(after.reorders != before.reorders, c.reordered) << c.what;
        EXPECT_EQ(after.cellChanges != before.cellChanges, c.cellsChanged) << c.what;
    }
    ResultsTable empty;
    const auto before = empty.changeCounts();
    empty.clear();  // nothing removed: nothing for a view to start again for
    EXPECT_EQ(empty.changeCounts().reorders, before.reorders);
}

TEST(ResultsTable, VisitRowHandsOverOneRowOrNothing) {
    ResultsTable table;
    table.appendRow("A.first", "1");
    // appendRow returns the new row's index; the value holds a NUL and a high byte, so it is
    // checked by length, not as a C string.
    table.setWritable(table.appendRow("A.second", std::string("v\0\xff", 3)));
    std::string seen;
    EXPECT_TRUE(table.visitRow(1, [&](std::string_view name, std::string_view value, bool w) {
        seen = std::string(name) + "=" + std::string(value) + (w ? " writable" : "");
    }));
    // 21 bytes: "A.second=" is 9, the value 3, " writable" 9.
    EXPECT_EQ(seen, std::string("A.second=v\0\xff writable", 21));
    EXPECT_FALSE(table.visitRow(2, [&](std::string_view, std::string_view, bool) { seen = "!"; }));
    // The visitor was not called for row 2, so `seen` still starts with 'A'.
    EXPECT_EQ(seen.front(), 'A');
}

TEST(ResultsTable, FilledByOneThreadWhileAnotherReads) {
    constexpr int kRows = 20000;
    ResultsTable table;
    std::atomic<bool> done{false};

    std::thread writer([&] {
        for (int start = 0; start < kRows; start += 100) {
            // Rows come in batches of 100 through one edit each; each row is found or appended and
            // then given its value inside the same edit.
            table.edit([&](ResultsTable::Editor& rows) {
                for (int i = start; i < start + 100; ++i) {
                    const std::size_t row = rows.findOrAppendRow("p." + std::to_string(i));
                    rows.setValue(row, "v" + std::to_string(i));
                }
            });
        }
        for (int i = 0; i < kRows; i += 7) {
            // An upper-case "P." finds the rows named "p.", since findRow ignores case; every
            // seventh row is marked.
            if (auto row = table.findRow("P." + std::to_string(i))) table.setWritable(*row);
        }
        done = true;
    });

    // The reader sees a growing table of whole rows, each with its own value.
    std::size_t seen = 0;
    std::uint64_t version = 0;
    while (!done) {
        // The reader checks that the count and version never go down, and that the last visible
        // row already has its value and is indexed.
        const std::size_t count = table.rowCount();
        EXPECT_GE(count, seen);
        seen = count;
        EXPECT_GE(table.version(), version);
        version = table.version();
        if (count > 0) {
            const std::size_t i = count - 1;
            const ResultRow row = table.row(i);
            EXPECT_EQ(row.name, "p." + std::to_string(i));
            EXPECT_EQ(row.value, "v" + std::to_string(i));
            EXPECT_EQ(table.findRow(row.name), i);
        }
    }
    writer.join();

    const std::vector<ResultRow> rows = table.rows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
    for (int i = 0; i < kRows; ++i) {
        // In the end each row is in arrival order, has its own value and is writable exactly when
        // its number is a multiple of 7.
        EXPECT_EQ(rows[i],
                  (ResultRow{"p." + std::to_string(i), "v" + std::to_string(i), i % 7 == 0}));
    }
}

}  // namespace
}  // namespace halyard
