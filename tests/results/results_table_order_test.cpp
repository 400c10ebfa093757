#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "results/ResultsTable.h"

namespace halyard {
namespace {

// The rows a run of findOrAppendRow calls lands on, in one edit.
std::vector<std::size_t> FindOrAppendAll(ResultsTable& table,
                                         const std::vector<std::string>& names) {
    std::vector<std::size_t> found;
    table.edit([&](ResultsTable::Editor& rows) {
        for (const std::string& name : names) found.push_back(rows.findOrAppendRow(name));
    });
    return found;
}

// A values reply mostly lists names in the order of the rows; the row after
// the last one found is then taken without a lookup, but only when it is the
// first row with that name, as a lookup would give.
TEST(ResultsTableInOrder, NamesInRowOrderFindTheirRows) {
    ResultsTable table;
    FindOrAppendAll(table, {"A.1", "A.2", "A.3"});
    EXPECT_EQ(FindOrAppendAll(table, {"A.1", "a.2", "A.3"}), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(table.rowCount(), 3u);
}

// A values reply leaves out the objects its names reply listed: the row just
// past an object is found as the next one would be, and a later row that only
// repeats an earlier name is still never taken.
TEST(ResultsTableInOrder, ValuesPastLeftOutObjectsFindTheirRows) {
    ResultsTable table;
    for (const char* name : {"H.", "H.1.", "H.1.a", "H.1.b", "H.2.", "H.2.a", "H.3.", "h.1.A"}) {
        table.appendRow(name);
    }
    EXPECT_EQ(FindOrAppendAll(table, {"H.1.a", "H.1.b", "H.2.a", "H.1.a", "H.3.", "H.1.a"}),
              (std::vector<std::size_t>{2, 3, 5, 2, 6, 2}));
    EXPECT_EQ(table.rowCount(), 8u);
}

TEST(ResultsTableInOrder, ALaterRowWithAnEarlierNameIsNeverTaken) {
    ResultsTable table;
    table.appendRow("A.B");
    table.appendRow("A.C");
    table.appendRow("a.b");  // same name ignoring case: row 0 stays the one found
    EXPECT_EQ(FindOrAppendAll(table, {"A.C", "A.B", "A.C", "a.b"}),
              (std::vector<std::size_t>{1, 0, 1, 0}));
    EXPECT_EQ(table.findRowExact("a.b"), 2u);
}

TEST(ResultsTableInOrder, SortAndClearKeepLookupsRight) {
    ResultsTable table;
    table.appendRow("b");
    table.appendRow("B");
    table.appendRow("a");
    table.sort(0, true);  // a, b, B
    EXPECT_EQ(FindOrAppendAll(table, {"a", "B", "b"}), (std::vector<std::size_t>{0, 1, 1}));
    table.sort(0, false);  // b, B, a: equal names keep their order
    EXPECT_EQ(FindOrAppendAll(table, {"b", "B", "a"}), (std::vector<std::size_t>{0, 0, 2}));
    table.clear();
    EXPECT_EQ(FindOrAppendAll(table, {"x", "X", "y"}), (std::vector<std::size_t>{0, 0, 1}));
    EXPECT_EQ(table.rowCount(), 2u);
}

}  // namespace
}  // namespace halyard
