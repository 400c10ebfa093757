/*
 * Tests the HTML report builder, the report date text, the choice of the report's folder and the
 * report write. The HTML tests compare built text byte for byte or search for fixed fragments, and
 * show how cells, headers, device name and operation are escaped. Folder tests steer ReportPath
 * through XDG_RUNTIME_DIR and TMPDIR with ScopedEnv, each inside a fresh TempFolder from the
 * ReportFolder fixture. They expect a private per-user folder, or a refusal whose error names the
 * folder. A last test opens a written report in headless chromium through RunWithTimeout and
 * inspects the DOM it dumps.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/TempFolder.h"
#include "results/ResultsReport.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;
// Column headers shared by the tests; the exact-bytes test expects them as the first table row,
// bold.
const std::vector<std::string> kHeaders = {"Name", "Value"};

// Counts matches that may overlap, because each search restarts one byte past the last match:
// Count("aaa", "aa") is 2. The tests use it to count "<tr>" rows.
std::size_t Count(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (auto pos = text.find(piece); pos != std::string::npos; pos = text.find(piece, pos + 1)) {
        ++n;
    }
    return n;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    // The old value is saved before anything changes, so the destructor can restore it; a null
    // value means the variable is unset for the test.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // A variable that did not exist before is removed again rather than left set to some value.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    // Only the pointer is kept, so the caller's name string must outlive this object; the tests
    // pass literals.
    const char* name_;
    // Empty when the variable was unset, which tells apart "unset" from "set to an empty string".
    std::optional<std::string> old_;
};

// Each test gets its own temporary folder, used as the runtime folder, as TMPDIR or as the place
// the report file is written.
class ReportFolder : public ::testing::Test {
  protected:
    test::TempFolder folder_;
};

// The date is passed in as text, so the output is fixed. An empty cell becomes &nbsp;, each of < &
// " > is escaped, lines end in CRLF, and "Displayed items" counts the data rows (2 here).
TEST(ReportHtml, ExactBytesWithAnEmptyCellAndMarkupInAValue) {
    const Rows rows = {{"IGD.A", ""}, {"IGD.B", "1 < 2 & \"3\" > 0"}};
    const std::string expected =
        "<meta charset=\"utf-8\">\r\n"
        "<style type=\"text/css\">body{font-size:70%;font-family:tahoma;}"
        "h1{font-size:120%;font-family:tahoma;}</style>\r\n"
        "<body><h1>Halyard Report</h1>\r\n"
        "<div><b>Report date: 12/11/24 19:34:56"
        "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
        "Displayed items: 2</b></div>\r\n"
        "<table cellspacing=\"0\" style=\"border:2px solid black;"
        "font:normal normal normal 8pt tahoma;\">\r\n"
        "<tr><td style=\"border:1px solid black\"><b>Name</b></td>"
        "<td style=\"border:1px solid black\"><b>Value</b></td></tr>\r\n"
        "<tr><td style=\"border:1px solid black\">IGD.A</td>"
        "<td style=\"border:1px solid black\">&nbsp;</td></tr>\r\n"
        "<tr><td style=\"border:1px solid black\">IGD.B</td>"
        "<td style=\"border:1px solid black\">1 &lt; 2 &amp; &quot;3&quot; &gt; 0</td></tr>\r\n"
        "</table>\r\n"
        "</body>\r\n";
    EXPECT_EQ(BuildReportHtml(kHeaders, rows, "12/11/24 19:34:56"), expected);
}

// A device name, the fourth argument, gets its own escaped line between the title and the date.
TEST(ReportHtml, NamesTheDeviceEscapedUnderTheTitle) {
    const std::string html = BuildReportHtml({"Name", "Value"}, {}, "d", "Lab <2> & \"Bench\"");
    EXPECT_NE(html.find("<h1>Halyard Report</h1>\r\n<div><b>Device: Lab &lt;2&gt; &amp; "
                        "&quot;Bench&quot;</b></div>\r\n<div><b>Report date: d"),
              std::string::npos)
        << html;
}

TEST(ReportHtml, NamesTheOperationAndSaysAStoppedReadIsIncomplete) {
    const std::string html =
        BuildReportHtml({"Name", "Value"}, {{"A.B", "1"}}, "d", "Lab", "Device Info",
                        "Incomplete: the session was stopped before it finished");
    // Device, operation and incomplete note appear in that order, each in its own div, before the
    // date.
    EXPECT_NE(html.find("<div><b>Device: Lab</b></div>\r\n<div><b>Operation: Device "
                        "Info</b></div>\r\n<div><b>Incomplete: the session was stopped before it "
                        "finished</b></div>\r\n<div><b>Report date: d"),
              std::string::npos)
        << html;
    // With no fifth text given, no incomplete note is written at all.
    const std::string whole = BuildReportHtml({"Name", "Value"}, {}, "d", "Lab", "Device Info");
    EXPECT_EQ(whole.find("Incomplete"), std::string::npos);
}

TEST(ReportHtml, EmptyListHasOnlyTheHeaderRow) {
    const std::string html = BuildReportHtml({"Name", "<Value>"}, {}, "d");
    EXPECT_NE(html.find("Displayed items: 0</b></div>\r\n"), std::string::npos);
    // With no rows, the header row is the only <tr>, and header text is escaped like cell text.
    EXPECT_EQ(Count(html, "<tr>"), 1u);
    EXPECT_NE(html.find("<b>&lt;Value&gt;</b>"), std::string::npos);
}

TEST(ReportDate, LocaleDateAndTimeOfLocalTime) {
    // tzset is needed after each TZ change so that local time conversion sees the new zone;
    // ScopedEnv puts TZ back afterwards, including after the setenv below.
    ScopedEnv tz("TZ", "UTC");
    ::tzset();
    EXPECT_EQ(ReportDateText(1733945696), "12/11/24 19:34:56");  // the C locale's %x %X
    ::setenv("TZ", "EST5", 1);
    ::tzset();
    // Same instant, five hours earlier on the clock, matching the EST5 offset.
    EXPECT_EQ(ReportDateText(1733945696), "12/11/24 14:34:56");
}

TEST_F(ReportFolder, InTheRuntimeFolderWhenItIsSetAndAbsolute) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", folder_.path().c_str());
    std::string error;
    // An absolute runtime folder takes the report file directly, with no per-user subfolder.
    EXPECT_EQ(ReportPath(&error), folder_.path() / "HalyardReport.htm") << error;
}

// Without a runtime folder the report goes to a folder of this user's own in
// the temporary folder, made private, never straight into the shared folder.
TEST_F(ReportFolder, ElseInAPrivateFolderOfThisUserInTheTemporaryFolder) {
    ScopedEnv tmp("TMPDIR", folder_.path().c_str());
    const fs::path own = folder_.path() / ("halyard-" + std::to_string(::geteuid()));
    // Unset, empty and relative runtime folders all fall back to the per-user folder under TMPDIR.
    for (const char* runtime : {static_cast<const char*>(nullptr), "", "run/user"}) {
        SCOPED_TRACE(runtime ? runtime : "(unset)");
        ScopedEnv unset("XDG_RUNTIME_DIR", runtime);
        std::string error;
        EXPECT_EQ(ReportPath(&error), own / "HalyardReport.htm") << error;
        // symlink_status does not follow links, so a link pointing to a folder would fail this
        // check.
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(own)));
        // Exactly owner_all (0700): no group or other bits at all.
        EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_all);
    }
}

struct PlantedFolderCase {
    const char* what;
    // Puts something at the per-user folder's name before ReportPath runs; elsewhere is a private,
    // empty folder that a link may point at.
    std::function<void(const fs::path& folder, const fs::path& elsewhere)> plant;
    bool needsRoot = false;  // only root may give a folder away
};

// Someone else may have made the folder's name first: the report is refused
// rather than written where others can read, replace or redirect it.
TEST_F(ReportFolder, AFolderThatIsNotThisUsersAloneIsRefused) {
    const PlantedFolderCase cases[] = {
        {"a link to another folder",
         [](const fs::path& folder, const fs::path& elsewhere) {
             fs::create_symlink(elsewhere, folder);
         }},
        {"a folder anyone may write to",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::all);
         }},
        {"a folder its group may read",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             fs::permissions(folder,
                             fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
         }},
        {"a folder of another user",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all);
             ASSERT_EQ(::chown(folder.c_str(), ::geteuid() + 1, ::getegid()), 0);
         },
         true},
        {"a file", [](const fs::path& folder,
                      const fs::path&) { test::WriteFileBytes(folder, "not a folder"); }},
    };
    // With no runtime folder, ReportPath has to use the per-user folder under TMPDIR, where the
    // plant sits.
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Handing a folder to another user needs root; that case is skipped for other users.
        if (c.needsRoot && ::geteuid() != 0) continue;
        // A fresh shared folder for each case, so one case's plant cannot affect the next.
        test::TempFolder shared;
        ScopedEnv tmp("TMPDIR", shared.path().c_str());
        const fs::path elsewhere = shared.path() / "elsewhere";
        fs::create_directory(elsewhere);
        fs::permissions(elsewhere, fs::perms::owner_all);
        const fs::path folder = shared.path() / ("halyard-" + std::to_string(::geteuid()));
        c.plant(folder, elsewhere);
        // Captured before the call to show that ReportPath neither removes the plant nor changes
        // its permissions.
        const auto before = fs::symlink_status(folder);

        std::string error;
        EXPECT_EQ(ReportPath(&error), std::nullopt);
        EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
        EXPECT_EQ(fs::symlink_status(folder).type(), before.type());
        EXPECT_EQ(fs::symlink_status(folder).permissions(), before.permissions());
        // Nothing may have been written through a planted link into the other folder.
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
}

TEST_F(ReportFolder, AMissingTemporaryFolderIsReported) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    const fs::path missing = folder_.path() / "missing";
    ScopedEnv tmp("TMPDIR", missing.c_str());
    std::string error;
    EXPECT_EQ(ReportPath(&error), std::nullopt);
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
    // The missing temporary folder is reported, not created.
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(ReportFolder, WritingTwiceReplacesTheFileReadableByItsOwnerOnly) {
    const fs::path file = folder_.path() / "HalyardReport.htm";
    std::string error;
    // The longer first text shows that the second write replaces the whole file rather than
    // overwriting its start.
    ASSERT_TRUE(WriteReport(file, "first, and longer", &error)) << error;
    ASSERT_TRUE(WriteReport(file, "second", &error)) << error;
    EXPECT_EQ(test::ReadFileBytes(file), "second");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));
    // Only the report remains in the folder: no extra file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 1);
}

// The report's name in a shared folder is predictable: a link planted there
// must not redirect the write to another file.
TEST_F(ReportFolder, APlantedLinkIsReplacedNotFollowed) {
    const fs::path victim = folder_.path() / "victim";
    const fs::path file = folder_.path() / "HalyardReport.htm";
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, file);
    std::string error;
    ASSERT_TRUE(WriteReport(file, "report", &error)) << error;
    // The link's target keeps its content, and the name now holds a regular file with the report.
    EXPECT_EQ(test::ReadFileBytes(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(test::ReadFileBytes(file), "report");
}

TEST_F(ReportFolder, AFailedWriteIsReported) {
    // The parent folder does not exist, so the write must fail and name the file in its error.
    const fs::path file = folder_.path() / "missing" / "HalyardReport.htm";
    std::string error;
    EXPECT_FALSE(WriteReport(file, "report", &error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
}

// Runs a program with its output in `output`; kills it after `limit`.
// Returns its exit status, or -1 when it failed to run or timed out.
int RunWithTimeout(const std::vector<std::string>& argv, const fs::path& output,
                   std::chrono::seconds limit) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    // Child process: stdout goes to the output file, stderr to /dev/null, then the program
    // replaces the child.
    if (pid == 0) {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        std::vector<char*> args;
        // The pointers stay valid because argv lives on in the child until execv; execv does not
        // search PATH, so argv[0] must be a full path.
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        // execv needs the argument list ended by a null pointer; _exit(127) below runs only when
        // execv fails, and skips exit handlers in the copied test process.
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    // Steady clock, so a change of wall-clock time cannot stretch or cut the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs; the loop polls every 50 ms.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // On timeout the child is killed and then reaped, so no zombie is left.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A child ended by a signal counts as a failure, -1, like a timeout.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ReportFolder, ABrowserShowsEveryRowAndTheTextsAsText) {
    const fs::path chromium = "/usr/bin/chromium";
    if (::access(chromium.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps --with-browser)";
    }
    // One cell holds markup, one is empty and one has a non-ASCII letter, to check escaping, the
    // empty cell and the charset in a real browser.
    const Rows rows = {
        {"IGD.A", "a<b>bold</b> & more"},
        {"IGD.B", ""},
        {"IGD.C", "Café"},
    };
    const fs::path file = folder_.path() / "HalyardReport.htm";
    std::string error;
    ASSERT_TRUE(WriteReport(file, BuildReportHtml(kHeaders, rows, "today"), &error)) << error;

    const fs::path dom = folder_.path() / "dom.html";
    // A profile inside the test folder keeps the run apart from any user profile; --dump-dom
    // prints the parsed DOM to stdout, which RunWithTimeout sends to dom.html.
    const int status = RunWithTimeout(
        {chromium.string(), "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
         "--no-first-run", "--disable-background-networking", "--disable-component-update",
         "--disable-sync", "--user-data-dir=" + (folder_.path() / "profile").string(), "--dump-dom",
         "file://" + file.string()},
        dom, std::chrono::seconds(60));
    ASSERT_EQ(status, 0) << "chromium failed or timed out";
    const std::string shown = test::ReadFileBytes(dom);
    // One header row plus one per data row: 4 here.
    EXPECT_EQ(Count(shown, "<tr>"), 1 + rows.size()) << shown;
    EXPECT_NE(shown.find(">a&lt;b&gt;bold&lt;/b&gt; &amp; more</td>"), std::string::npos) << shown;
    // The markup in the cell must show as text, not become a bold element.
    EXPECT_EQ(shown.find("<b>bold</b>"), std::string::npos) << shown;
    EXPECT_NE(shown.find(">Café</td>"), std::string::npos) << shown;  // read as UTF-8
    EXPECT_NE(shown.find("Displayed items: 3"), std::string::npos) << shown;
}

}  // namespace
}  // namespace halyard
