/*
 * Checks the export formatter and writer. ExportFormatFor picks CSV or TSV, FormatExport builds
 * the text with its header, quoting, formula guarding and line ends, and WriteExport puts that
 * text on disk. The ExportFolder fixture gives each test its own temporary folder and lists it, so
 * a test can show no temporary file is left after a write. A round trip through Python's csv
 * module shows that the quoting reads back to the original texts. A file size limit and /dev/full
 * make writes fail; then the old file must stay whole and the error must name the file.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../support/CommandOutput.h"
#include "../support/TempFolder.h"
#include "results/ResultsExport.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;
// The header row passed to every FormatExport call in these tests.
const std::vector<std::string> kHeaders = {"Name", "Value"};

// Fixture giving each test a fresh temporary folder, removed with the fixture, so listings only
// ever show that test's files.
class ExportFolder : public ::testing::Test {
  protected:
    // Everything in the folder, so a test can see that no temporary is left.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_.path())) {
            names.push_back(entry.path().filename().string());
        }
        // Sorted, so comparisons do not depend on the order the directory returns entries in.
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempFolder folder_;
};

// The last extension of the file name decides, in any case; a name without .csv or .txt as its
// last extension takes the chosen filter's format.
TEST(ExportFormatFor, ExtensionInAnyCaseElseTheChosenFilter) {
    struct Case {
        const char* path;
        int filter;
        ExportFormat expected;
    };
    const Case cases[] = {
        {"/home/op/results.csv", kTsvFilter, ExportFormat::Csv},
        {"/home/op/RESULTS.CSV", kTsvFilter, ExportFormat::Csv},
        {"/home/op/results.txt", kCsvFilter, ExportFormat::Tsv},
        {"/home/op/results.TxT", kCsvFilter, ExportFormat::Tsv},
        {"/home/op/results", kCsvFilter, ExportFormat::Csv},
        {"/home/op/results", kTsvFilter, ExportFormat::Tsv},
        {"/home/op/old.txt/results.csv", kTsvFilter, ExportFormat::Csv},  // folders don't count
        {"/home/op/results.csv.txt", kCsvFilter, ExportFormat::Tsv},      // the last one does
        {"/home/op/results.csv.bak", kTsvFilter, ExportFormat::Tsv},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportFormatFor(c.path, c.filter), c.expected) << c.path << " " << c.filter;
    }
}

// Values a device chooses never run as formulas where the window's export is
// opened: a field starting like one gets a leading "'"; others stay exact.
TEST(FormatExport, SpreadsheetSafeNeutralizesFormulaStarts) {
    // Each value's expected field in guarded CSV and TSV; a leading "'" is added, then the usual
    // quoting applies, so a tab is quoted only in TSV and a comma only in CSV.
    const struct {
        std::string value;
        std::string csv;  // the value's field in the safe CSV
        std::string tsv;  // and in the safe TSV
    } cases[] = {
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\"",
         "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1", "'+1", "'+1"},
        {"-2", "'-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\t=1", "\"'\t=1\""},
        {"\r=1", "\"'\r=1\"", "\"'\r=1\""},
        {"=1,2", "\"'=1,2\"", "'=1,2"},
        {"a=b", "a=b", "a=b"},
        {"", "", ""},
        {" =1", " =1", " =1"},
    };
    // Each value is written as the value cell of a single row named X.Y, with and without the
    // guard.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatExport(kHeaders, {{"X.Y", c.value}}, ExportFormat::Csv, true),
                  "Name,Value\r\nX.Y," + c.csv + "\r\n");
        EXPECT_EQ(FormatExport(kHeaders, {{"X.Y", c.value}}, ExportFormat::Tsv, true),
                  "Name\tValue\r\nX.Y\t" + c.tsv + "\r\n");
        // Without it the value is written exactly.
        std::string exact;
        // Without the guard, the field must be exactly what plain field quoting gives for that
        // value.
        AppendDelimitedField(exact, c.value, ',');
        EXPECT_EQ(FormatExport(kHeaders, {{"X.Y", c.value}}, ExportFormat::Csv),
                  "Name,Value\r\nX.Y," + exact + "\r\n");
    }
    // Names are a device's choice too.
    EXPECT_EQ(FormatExport(kHeaders, {{"=X", "v"}}, ExportFormat::Csv, true),
              "Name,Value\r\n'=X,v\r\n");
}

// Covers the header-only output for an empty list, row order, empty cells, the delimiter and quote
// rules of each format, line breaks inside fields and bytes passed through unchanged.
TEST(FormatExport, LinesFieldsAndQuoting) {
    struct Case {
        const char* what;
        Rows rows;
        ExportFormat format;
        std::string expected;
    };
    const Case cases[] = {
        {"empty list: header only", {}, ExportFormat::Csv, "Name,Value\r\n"},
        {"empty list, tabs", {}, ExportFormat::Tsv, "Name\tValue\r\n"},
        {"rows in the order given",
         {{"B.x", "2"}, {"A.y", "1"}},
         ExportFormat::Csv,
         "Name,Value\r\nB.x,2\r\nA.y,1\r\n"},
        {"empty first cell keeps its separator",
         {{"", "v"}},
         ExportFormat::Csv,
         "Name,Value\r\n,v\r\n"},
        {"empty cells", {{"", ""}}, ExportFormat::Tsv, "Name\tValue\r\n\t\r\n"},
        {"comma quoted in CSV", {{"A", "1,2"}}, ExportFormat::Csv, "Name,Value\r\nA,\"1,2\"\r\n"},
        {"comma plain in TSV", {{"A", "1,2"}}, ExportFormat::Tsv, "Name\tValue\r\nA\t1,2\r\n"},
        {"tab quoted in TSV", {{"A", "1\t2"}}, ExportFormat::Tsv, "Name\tValue\r\nA\t\"1\t2\"\r\n"},
        {"tab plain in CSV", {{"A", "1\t2"}}, ExportFormat::Csv, "Name,Value\r\nA,1\t2\r\n"},
        {"quotes doubled",
         {{"A", "say \"hi\""}},
         ExportFormat::Csv,
         "Name,Value\r\nA,\"say \"\"hi\"\"\"\r\n"},
        {"line breaks quoted",
         {{"A", "1\r\n2\n3\r4"}},
         ExportFormat::Tsv,
         "Name\tValue\r\nA\t\"1\r\n2\n3\r4\"\r\n"},
        {"other bytes unchanged",
         {{"Ü \xff;", " x "}},
         ExportFormat::Csv,
         "Name,Value\r\nÜ \xff;, x \r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatExport(kHeaders, c.rows, c.format), c.expected) << c.what;
    }
}

// The window writes tab-separated files with this system's line ends; CSV
// keeps CR LF whatever is asked, as its rules say.
TEST(FormatExport, TabSeparatedFilesCanEndTheirLinesWithLf) {
    // The CR LF inside the value stays in its quoted field; only the record ends change.
    const Rows rows = {{"A", "1\r\n2"}};
    EXPECT_EQ(FormatExport(kHeaders, rows, ExportFormat::Tsv, false, TsvLineEnd::Lf),
              "Name\tValue\nA\t\"1\r\n2\"\n");
    EXPECT_EQ(FormatExport(kHeaders, rows, ExportFormat::Csv, false, TsvLineEnd::Lf),
              "Name,Value\r\nA,\"1\r\n2\"\r\n");
}

// Reads an export back with Python's csv module, the way a spreadsheet user's
// script would, and returns every record.
std::optional<nlohmann::json> ReadWithPythonCsv(const fs::path& file, ExportFormat format) {
    // The script prints the parsed records as JSON; the delimiter comes in as the second argument.
    const char* script =
        "import csv, json, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n";
    // The path is single-quoted for the shell, and the tab delimiter is quoted so that it reaches
    // the script as an argument.
    const std::string command = std::string("python3 -c \"") + script + "\" '" + file.string() +
                                "' " + (format == ExportFormat::Csv ? "," : "'\t'");
    const auto output = test::CommandOutput(command);
    // No output from the command gives an empty result, which the test then fails on.
    if (!output) return std::nullopt;
    return nlohmann::json::parse(*output);
}

TEST_F(ExportFolder, ARealCsvReaderGetsTheTextsBack) {
    // Skipped, not failed, where python3 with its csv module is missing.
    if (std::system("python3 -c 'import csv, json' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 with its csv module is not installed";
    }
    // Values with commas, quotes, mixed line breaks and a tab, plus an empty name, to exercise
    // each quoting rule.
    const Rows rows = {
        {"IGD.LANDevice.1.Hosts.Host.1.HostName", "Kitchen, \"left\" speaker"},
        {"IGD.Text", "line one\r\nline two\nline three"},
        {"", "tab\there"},
        {"IGD.Plain", "plain"},
    };
    for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Tsv}) {
        const fs::path file = folder_.path() / (format == ExportFormat::Csv ? "r.csv" : "r.txt");
        std::string error;
        ASSERT_TRUE(WriteExport(file, FormatExport(kHeaders, rows, format), &error)) << error;
        const auto records = ReadWithPythonCsv(file, format);
        ASSERT_TRUE(records.has_value());
        // The expected records: the header first, then each row as given.
        nlohmann::json expected = nlohmann::json::array({kHeaders});
        for (const auto& row : rows) expected.push_back(row);
        EXPECT_EQ(*records, expected) << records->dump();
    }
}

TEST_F(ExportFolder, ReplacesAnExistingFileAndKeepsItsPermissions) {
    const fs::path file = folder_.path() / "results.csv";
    // Old contents longer than the new ones, so any leftover tail would show in the check below.
    std::ofstream(file) << "old contents that are longer than the new ones\n";
    ::chmod(file.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(WriteExport(file, "Name,Value\r\n", &error)) << error;
    EXPECT_EQ(test::ReadFileBytes(file), "Name,Value\r\n");
    // The replaced file keeps the mode it had, and only the target remains in the folder
    // afterwards.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
    EXPECT_EQ(listing(), std::vector<std::string>{"results.csv"});
}

TEST_F(ExportFolder, WritesThroughASymbolicLink) {
    const fs::path real = folder_.path() / "real.csv";
    const fs::path link = folder_.path() / "link.csv";
    std::ofstream(real) << "old";
    fs::create_symlink(real, link);
    std::string error;
    ASSERT_TRUE(WriteExport(link, "new\r\n", &error)) << error;
    // The link is still a link after the write, and the new text lands in the file it points to.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::ReadFileBytes(real), "new\r\n");
}

TEST_F(ExportFolder, AMissingFolderIsReportedAndNothingCreated) {
    const fs::path file = folder_.path() / "no-such-folder" / "results.csv";
    std::string error;
    EXPECT_FALSE(WriteExport(file, "Name,Value\r\n", &error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    // The failed export creates nothing in the existing parent folder.
    EXPECT_EQ(listing(), std::vector<std::string>{});
}

TEST(WriteExport, AFullDeviceIsReported) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "/dev/full is missing";
    std::string error;
    EXPECT_FALSE(WriteExport("/dev/full", "Name,Value\r\n", &error));
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));  // written to, never replaced
}

// A short write in the target's own folder (a file size limit stands in for a
// full disk) fails the export and leaves the old file whole.
TEST_F(ExportFolder, AFailedWriteLeavesTheOldFileIntact) {
    const fs::path file = folder_.path() / "results.txt";
    const std::string old = "Name\tValue\r\nA\t1\r\n";
    std::ofstream(file, std::ios::binary) << old;

    // The file size limit drops to 4096 bytes, so the 64 KiB write fails part way; SIGXFSZ is
    // ignored so the write returns an error instead of ending the test.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = WriteExport(file, std::string(64 * 1024, 'x'), &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    // The old contents are unchanged, and no temporary file is left beside them.
    EXPECT_EQ(test::ReadFileBytes(file), old);
    EXPECT_EQ(listing(), std::vector<std::string>{"results.txt"});
}

}  // namespace
}  // namespace halyard
