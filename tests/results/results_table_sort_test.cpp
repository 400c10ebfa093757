/*
 * Checks ResultsTable::sort against std::stable_sort with SortCompare on a mixed set of rows, and
 * after each reordering checks that findRow agrees with a top-down case-folded scan. Further tests
 * cover numeric order of instance numbers, the return to device order after sorts, and sorting an
 * empty table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "results/ResultsTable.h"

namespace halyard {
namespace {

// What a top-down scan of the rows would find.
std::optional<std::size_t> ScanFor(const std::vector<ResultRow>& rows, const std::string& name) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The first match from the top wins, so of several names equal but for case, the topmost
        // row is expected.
        if (FoldAsciiCase(rows[i].name) == FoldAsciiCase(name)) return i;
    }
    return std::nullopt;
}

// Rows with duplicate names (in other letter cases), equal values, texts that
// differ only after 259 bytes, and an underscore (which sorts before letters).
std::vector<ResultRow> MixedRows() {
    // The two long names differ only after 259 bytes, where a sort stops comparing, so they tie
    // and keep their order.
    const std::string longA = std::string(259, 'p') + "A";
    const std::string longB = std::string(259, 'P') + "b";
    std::vector<ResultRow> rows = {
        {"Device.b", "10", false}, {"device.B", "9", false},    {"Device.a", "x", false},
        {"Device._", "X", false},  {longB, "same", false},      {longA, "same", false},
        {"DEVICE.A", "", false},   {"Device.c", "Same", false},
    };
    // A fixed seed gives the same rows on every run; 300 rows drawn from 50 names and 20 values
    // give many duplicates and ties.
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        rows.push_back(
            {"N." + std::to_string(random() % 50), std::to_string(random() % 20), false});
    }
    return rows;
}

TEST(ResultsTableSort, MatchesStableSortAndKeepsTheNameIndexRight) {
    for (int column : {0, 1}) {
        for (bool ascending : {true, false}) {
            SCOPED_TRACE("column " + std::to_string(column) + (ascending ? " up" : " down"));
            ResultsTable table;
            std::vector<ResultRow> expected = MixedRows();
            for (const auto& r : expected) table.appendRow(r.name, r.value);
            table.sort(column, ascending);

            // stable_sort is the reference because ties must keep their order; for descending the
            // comparison is flipped rather than the result reversed, so ties still keep it.
            std::stable_sort(
                expected.begin(), expected.end(), [&](const ResultRow& a, const ResultRow& b) {
                    const int c =
                        column == 1 ? SortCompare(a.value, b.value) : SortCompare(a.name, b.name);
                    return ascending ? c < 0 : c > 0;
                });
            ASSERT_EQ(table.rows(), expected);
            for (const auto& r : expected) {
                EXPECT_EQ(table.findRow(r.name), ScanFor(expected, r.name)) << r.name;
            }
        }
    }
}

TEST(ResultsTableSort, UniqueNamesFollowTheirRows) {
    ResultsTable table;
    table.appendRow("b", "1");
    table.appendRow("C", "0");
    table.appendRow("a", "2");
    // By value, highest first: "2", "1", "0" gives a, b, C; lookups ignore case.
    table.sort(1, false);
    EXPECT_EQ(table.findRow("A"), 0u);
    EXPECT_EQ(table.findRow("B"), 1u);
    EXPECT_EQ(table.findRow("c"), 2u);
    table.appendRow("d");
    // A row appended after a sort is indexed too.
    EXPECT_EQ(table.findRow("D"), 3u);
}

TEST(ResultsTableSort, InstancesInTheirNumbersOrder) {
    ResultsTable table;
    for (const char* n : {"10", "2", "1", "9", "11", "100"}) {
        table.appendRow(std::string("InternetGatewayDevice.LANDevice.1.Hosts.Host.") + n +
                        ".IPAddress");
    }
    table.sort(0, true);
    std::vector<std::string> instances;
    for (const ResultRow& row : table.rows()) {
        // Cuts the 45-byte prefix up to "Host." and the 10-byte ".IPAddress", leaving the instance
        // number.
        instances.push_back(row.name.substr(45, row.name.size() - 45 - 10));
    }
    EXPECT_EQ(instances, (std::vector<std::string>{"1", "2", "9", "10", "11", "100"}));
}

// Device order is the order the rows came in, whatever sorts came between;
// rows that come after a sort follow the ones before them.
TEST(ResultsTableSort, DeviceOrderComesBackAfterSorts) {
    ResultsTable table;
    std::vector<ResultRow> arrived = MixedRows();
    for (std::size_t i = 0; i < arrived.size() / 2; ++i) {
        table.appendRow(arrived[i].name, arrived[i].value);
    }
    // A sort between the two halves, so the second half is appended after rows that were already
    // reordered.
    table.sort(1, false);
    for (std::size_t i = arrived.size() / 2; i < arrived.size(); ++i) {
        table.appendRow(arrived[i].name, arrived[i].value);
    }
    table.sort(0, true);
    const std::uint64_t reorders = table.changeCounts().reorders;
    table.sortInDeviceOrder();
    EXPECT_EQ(table.rows(), arrived);
    // Going back to device order counts as exactly one reorder.
    EXPECT_EQ(table.changeCounts().reorders, reorders + 1);
    for (const auto& r : arrived) {
        EXPECT_EQ(table.findRow(r.name), ScanFor(arrived, r.name)) << r.name;
    }
    // After clear, device order starts again with the new rows: b then a.
    table.clear();
    table.appendRow("b");
    table.appendRow("a");
    table.sort(0, true);
    table.sortInDeviceOrder();
    EXPECT_EQ(table.row(0).name, "b");
}

TEST(ResultsTableSort, EmptyTableSortsWithoutEffect) {
    ResultsTable table;
    table.sort(0, true);
    table.sortInDeviceOrder();
    EXPECT_EQ(table.rowCount(), 0u);
}

}  // namespace
}  // namespace halyard
