// The four result formats, read back by real parsers.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "CliHarness.h"
#include "cli/ResultsWriter.h"
#include "cwmp/ParameterTypes.h"
#include "results/ResultsExport.h"
#include "results/ResultsTable.h"

namespace halyard::test {
namespace {

using cli::ResultFormat;

// Each row is a name, a value and a writable flag. The values carry what CSV and TSV must quote or
// keep: a comma, quotes, CRLF, a tab, and an empty value.
const std::vector<ResultRow> kRows = {
    {"InternetGatewayDevice.DeviceInfo.Manufacturer", "Corvane", false},
    {"InternetGatewayDevice.ManagementServer.URL", "http://acs.example/a,b", true},
    {"Quote", "say \"hi\"", true},
    {"Lines", "one\r\ntwo", false},
    {"Tab", "a\tb", false},
    {"Empty", "", true},
};

// kRows as a CSV reader gives them back, in ParseWithPythonCsv's form.
const std::string kRowsAsRead =
    "Name|Value\n"
    "InternetGatewayDevice.DeviceInfo.Manufacturer|Corvane\n"
    "InternetGatewayDevice.ManagementServer.URL|http://acs.example/a,b\n"
    "Quote|say \"hi\"\n"
    "Lines|one\\ntwo\n"
    "Tab|a\tb\n"
    "Empty|\n";

// appendRow returns the new row's index, which setWritable takes.
void Fill(ResultsTable& table, const std::vector<ResultRow>& rows) {
    for (const ResultRow& row : rows) {
        const std::size_t index = table.appendRow(row.name, row.value);
        if (row.writable) table.setWritable(index);
    }
}

// With the default empty types, every JSON type field is "". toTerminal false writes as to a pipe.
std::string Write(const std::vector<ResultRow>& rows, ResultFormat format,
                  const ParameterTypes& types = {}, bool toTerminal = false) {
    ResultsTable table;
    Fill(table, rows);
    std::ostringstream out;
    cli::WriteResults(out, table, types, format, toTerminal);
    return out.str();
}

// csv and tsv stay exact unless asked to be spreadsheet-safe; then a value
// (or name) a device chose that starts like a formula gets a leading "'".
TEST(CliResultsWriter, SpreadsheetSafeOnlyWhenAsked) {
    // Each value, or the last row's name, begins with one of =, +, - or @.
    const std::vector<ResultRow> rows = {
        {"A.Formula", "=cmd|' /C calc'!A0", false},
        {"A.Plus", "+1", false},
        {"A.Minus", "-2", false},
        {"A.At", "@SUM(1)", false},
        {"=A.Name", "plain", false},
    };
    ResultsTable table;
    Fill(table, rows);
    const struct {
        ResultFormat format;
        bool safe;
        std::string expected;
    } cases[] = {
        {ResultFormat::Csv, false,
         "Name,Value\r\nA.Formula,=cmd|' /C calc'!A0\r\nA.Plus,+1\r\nA.Minus,-2\r\nA.At,@SUM(1)"
         "\r\n=A.Name,plain\r\n"},
        {ResultFormat::Csv, true,
         "Name,Value\r\nA.Formula,'=cmd|' /C calc'!A0\r\nA.Plus,'+1\r\nA.Minus,'-2\r\nA.At,"
         "'@SUM(1)\r\n'=A.Name,plain\r\n"},
        {ResultFormat::Tsv, true,
         "Name\tValue\r\nA.Formula\t'=cmd|' /C calc'!A0\r\nA.Plus\t'+1\r\nA.Minus\t'-2\r\nA.At\t"
         "'@SUM(1)\r\n'=A.Name\tplain\r\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        // The two arguments after toTerminal choose the name and value columns and turn the
        // spreadsheet switch on or off.
        cli::WriteResults(out, table, {}, c.format, false, cli::ResultColumns::Values, c.safe);
        EXPECT_EQ(out.str(), c.expected);
    }
    std::ostringstream names;
    // With the names-only columns, the name is escaped too, so "=A.Name" gets its "'".
    cli::WriteResults(names, table, {}, ResultFormat::Csv, false, cli::ResultColumns::Names, true);
    EXPECT_NE(names.str().find("\r\n'=A.Name\r\n"), std::string::npos) << names.str();
}

TEST(CliResultsWriter, FormatWordsAndDefaults) {
    EXPECT_EQ(cli::ParseResultFormat("table"), ResultFormat::Table);
    EXPECT_EQ(cli::ParseResultFormat("csv"), ResultFormat::Csv);
    EXPECT_EQ(cli::ParseResultFormat("tsv"), ResultFormat::Tsv);
    EXPECT_EQ(cli::ParseResultFormat("json"), ResultFormat::Json);
    // Format words match exactly, and only in lower case.
    EXPECT_EQ(cli::ParseResultFormat("CSV"), std::nullopt);
    // Table is the default for a terminal, CSV otherwise.
    EXPECT_EQ(cli::DefaultResultFormat(true), ResultFormat::Table);
    EXPECT_EQ(cli::DefaultResultFormat(false), ResultFormat::Csv);
}

TEST(CliResultsWriter, CsvIsReadBackWholeByPython) {
    const std::string csv = Write(kRows, ResultFormat::Csv);
    EXPECT_EQ(csv.substr(0, 12), "Name,Value\r\n");
    // ParseWithPythonCsv returns the fields in kRowsAsRead's form, so every value must come back
    // whole.
    EXPECT_EQ(ParseWithPythonCsv(csv, "excel"), kRowsAsRead);
}

TEST(CliResultsWriter, TsvIsReadBackWholeByPython) {
    const std::string tsv = Write(kRows, ResultFormat::Tsv);
    EXPECT_EQ(tsv.substr(0, 12), "Name\tValue\r\n");
    EXPECT_EQ(ParseWithPythonCsv(tsv, "excel-tab"), kRowsAsRead);
}

TEST(CliResultsWriter, EmptyResultsStillHaveTheHeader) {
    EXPECT_EQ(Write({}, ResultFormat::Csv), "Name,Value\r\n");
    // Empty JSON is still an array, not empty output.
    EXPECT_EQ(nlohmann::json::parse(Write({}, ResultFormat::Json)), nlohmann::json::array());
    // The table keeps its header, including the W column heading.
    EXPECT_EQ(Write({}, ResultFormat::Table), "Name  Value  W\n");
}

TEST(CliResultsWriter, JsonCarriesWritableAndType) {
    ParameterTypes types;
    // Only these two names get a type; the other rows get "".
    types.set("InternetGatewayDevice.DeviceInfo.Manufacturer", "xsd:string");
    types.set("Quote", "xsd:base64");
    const auto parsed = nlohmann::json::parse(Write(kRows, ResultFormat::Json, types));
    ASSERT_TRUE(parsed.is_array());
    ASSERT_EQ(parsed.size(), kRows.size());
    EXPECT_EQ(parsed[0], nlohmann::json({{"name", "InternetGatewayDevice.DeviceInfo.Manufacturer"},
                                         {"value", "Corvane"},
                                         {"writable", false},
                                         {"type", "xsd:string"}}));
    EXPECT_EQ(parsed[1]["writable"], true);
    EXPECT_EQ(parsed[1]["type"], "");  // never reported
    EXPECT_EQ(parsed[2]["value"], "say \"hi\"");
    EXPECT_EQ(parsed[2]["type"], "xsd:base64");
    EXPECT_EQ(parsed[3]["value"], "one\r\ntwo");
}

TEST(CliResultsWriter, JsonStaysValidForBytesThatAreNotUtf8) {
    // 0xff and a lone 0xe9 are not valid UTF-8; the pair c3 a9 is.
    const std::vector<ResultRow> rows = {{"Name\xff", "caf\xe9 \xc3\xa9", false}};
    const auto parsed = nlohmann::json::parse(Write(rows, ResultFormat::Json));
    // Each invalid byte becomes U+FFFD, encoded as ef bf bd.
    EXPECT_EQ(parsed[0]["name"], "Name\xef\xbf\xbd");
    EXPECT_EQ(parsed[0]["value"], "caf\xef\xbf\xbd \xc3\xa9");  // valid UTF-8 kept
}

TEST(CliResultsWriter, TableAlignsColumnsAndMarksWritableRows) {
    const std::vector<ResultRow> rows = {
        {"A.Long.Name", "v1", true},
        {"B", "value two", false},
        {"C.Mid", "", true},
    };
    // Each column is padded to its widest entry plus two spaces: "A.Long.Name" is 11 characters,
    // so the Name column is 13 wide, and "value two" makes the Value column 11. A row with no W
    // ends right after its value.
    EXPECT_EQ(Write(rows, ResultFormat::Table),
              "Name         Value      W\n"
              "A.Long.Name  v1         W\n"
              "B            value two\n"
              "C.Mid                   W\n");
}

TEST(CliResultsWriter, TableShowsControlCharactersInsteadOfObeyingThem) {
    const std::vector<ResultRow> rows = {
        {"X", "\x1b]0;owned\x07red\x1b[31m", false},
        {"Y", "line\nnext\ttab", false},
        {"Z",
         "c1 \xc2\x9b"
         "31m",
         false},
    };
    const std::string table = Write(rows, ResultFormat::Table);
    // No raw ESC, BEL or C1 byte pair may remain.
    EXPECT_EQ(table.find('\x1b'), std::string::npos);
    EXPECT_EQ(table.find('\x07'), std::string::npos);
    EXPECT_EQ(table.find("\xc2\x9b"), std::string::npos);
    EXPECT_NE(table.find("\\x1b]0;owned\\x07red\\x1b[31m"), std::string::npos) << table;
    EXPECT_NE(table.find("line\\nnext\\ttab"), std::string::npos);
    EXPECT_NE(table.find("c1 \\u009b31m"), std::string::npos);
    // Only the row ends are line ends.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 4);
}

// To a terminal every format shows the device's control characters instead
// of obeying them; to a pipe csv and tsv keep the exact bytes, and JSON read
// back is the same text either way.
TEST(CliResultsWriter, EveryFormatToATerminalShowsControlCharacters) {
    const std::string hostile =
        "\x1b]0;owned\x07 del\x7f c1 \xc2\x9b"
        "31m";
    const std::vector<ResultRow> rows = {{"X", hostile, false}};
    for (const ResultFormat format : {ResultFormat::Csv, ResultFormat::Tsv, ResultFormat::Json}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::ostringstream shown;
        shown << Write(rows, format, {}, true);
        // None of the four control characters may appear when writing to a terminal, in any
        // format.
        for (const std::string control : {"\x1b", "\x07", "\x7f", "\xc2\x9b"}) {
            EXPECT_EQ(shown.str().find(control), std::string::npos) << shown.str();
        }
        const std::string piped = Write(rows, format);
        // JSON escapes control characters either way, so both texts parse to the same value.
        if (format == ResultFormat::Json) {
            EXPECT_EQ(nlohmann::json::parse(shown.str()), nlohmann::json::parse(piped));
            EXPECT_EQ(nlohmann::json::parse(piped)[0]["value"], hostile);
        } else {
            // Written to a pipe, CSV and TSV carry the exact bytes.
            EXPECT_NE(piped.find(hostile), std::string::npos);
            EXPECT_NE(shown.str().find("\\x1b]0;owned\\x07 del\\x7f c1 \\u009b31m"),
                      std::string::npos)
                << shown.str();
        }
    }
}

// The rows are written one by one as they come; the bytes are those of the
// whole-document writers they replace: the export's CSV and TSV, and
// nlohmann::json's dump of the array with an indent of 2.
TEST(CliResultsWriter, StreamedOutputEqualsTheWholeDocumentByteForByte) {
    std::vector<ResultRow> rows = {
        {"Quote", "say \"hi\"", true},
        {"Separators", "a,b\tc;d", false},
        {"Lines", "one\r\ntwo\nthree\r", true},
        {"Controls", std::string("nul") + '\0' + "bel\a" + "esc\x1b" + " del\x7f", false},
        {"Backslash", "C:\\path\\/x", false},
        {"Not UTF-8", "caf\xe9 \xff\xfe \xc3\xa9 \xe2\x82", true},
        {"Unicode", "\xe2\x98\x95 \xf0\x9f\x93\xa1 \xc2\x9b", false},
        {"Empty", "", false},
    };
    // 3000 more rows with values 0 to 49 characters long, every third one writable.
    for (int i = 0; i < 3000; ++i)
        rows.push_back({"Bulk." + std::to_string(i), std::string(i % 50, 'v'), i % 3 == 0});
    // Plain text is told eight bytes at a time: what needs care, at every
    // place in a word and in the bytes after the last whole word.
    const std::string special[] = {"\"", "\\", "\x01", "\x7f", "\xc3\xa9", "\xff", ",", "\t", "\n"};
    // Offsets 0 to 17 put each piece at every place in the first two eight-byte words and just
    // past them; the seven trailing y's vary what follows.
    for (std::size_t at = 0; at < 18; ++at) {
        for (const std::string& piece : special) {
            rows.push_back(
                {"Placed." + std::to_string(at), std::string(at, 'x') + piece + "yyyyyyy", false});
        }
    }
    ParameterTypes types;
    types.set("Quote", "xsd:string");
    types.set("Not UTF-8", "xsd:base64");

    std::vector<std::vector<std::string>> cells;
    nlohmann::json array = nlohmann::json::array();
    // The reference output is built the whole-document way from the same rows.
    for (const ResultRow& row : rows) {
        cells.push_back({row.name, row.value});
        array.push_back({{"name", row.name},
                         {"value", row.value},
                         {"writable", row.writable},
                         {"type", types.find(row.name).value_or("")}});
    }
    EXPECT_EQ(Write(rows, ResultFormat::Csv),
              FormatExport({"Name", "Value"}, cells, ExportFormat::Csv));
    EXPECT_EQ(Write(rows, ResultFormat::Tsv),
              FormatExport({"Name", "Value"}, cells, ExportFormat::Tsv));
    // Indent 2, no ASCII escaping, invalid UTF-8 replaced, then a newline.
    EXPECT_EQ(Write(rows, ResultFormat::Json, types),
              array.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    // No rows gives "[]\n", as dump does for an empty array.
    EXPECT_EQ(Write({}, ResultFormat::Json), "[]\n");
}

TEST(CliResultsWriter, TableCountsCharactersNotBytesForAlignment) {
    // "Café" is 4 characters but 5 bytes, so it is padded the same as "Abcd".
    const std::vector<ResultRow> rows = {{"Caf\xc3\xa9", "x", true}, {"Abcd", "y", true}};
    EXPECT_EQ(Write(rows, ResultFormat::Table),
              "Name  Value  W\n"
              "Caf\xc3\xa9  x      W\n"
              "Abcd  y      W\n");
}

}  // namespace
}  // namespace halyard::test
