#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "../support/FileSizeLimit.h"
#include "../support/TempFolder.h"
#include "session/SessionLogs.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using test::FileSizeLimit;

struct FailedWriteCase {
    const char* what;
    std::function<fs::path(const SessionLogs&)> file;
    std::function<bool(SessionLogs&)> write;  // the line that does not fit
    std::function<bool(SessionLogs&)> next;   // a line written once there is room again
    const char* nextEnd;
    rlim_t room;  // bytes the file may still grow by
};

// A line that does not fit leaves no fragment: the next line starts on a line
// of its own, and the file holds whole lines only.
TEST(SessionLogsFailedWrite, ALineIsWrittenWholeOrNotAtAll) {
    const std::string reply = "<Value>" + std::string(300 * 1024, 'x') + "</Value>";
    const FailedWriteCase cases[] = {
        {"a long reply written in pieces, the first ones fitting",
         [](const SessionLogs& l) { return l.operationLogPath(); },
         [&reply](SessionLogs& l) { return l.writeOperationXml(reply); },
         [](SessionLogs& l) { return l.writeOperationLog("Session finished"); },
         " - Session finished\r\n", 100 * 1024},
        {"a short operation line across the limit",
         [](const SessionLogs& l) { return l.operationLogPath(); },
         [](SessionLogs& l) { return l.writeOperationLog("\tListening to requests"); },
         [](SessionLogs& l) { return l.writeOperationLog("Session finished"); },
         " - Session finished\r\n", 10},
        {"a connection log line across the limit",
         [](const SessionLogs& l) { return l.connectionLogPath(); },
         [](SessionLogs& l) { return l.writeConnectionLog("Connection failed"); },
         [](SessionLogs& l) { return l.writeConnectionLog("Sending connection request"); },
         " - Sending connection request\r\n", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        SessionLogs logs(folder.path());
        ASSERT_TRUE(logs.writeOperationLog("Receiving CPE Inform message"));
        ASSERT_TRUE(logs.writeConnectionLog("Connection request sent"));
        const fs::path file = c.file(logs);
        const std::string before = test::ReadFileBytes(file);
        {
            FileSizeLimit limit(before.size() + c.room);
            ASSERT_TRUE(limit.set());
            EXPECT_FALSE(c.write(logs));
        }
        EXPECT_EQ(test::ReadFileBytes(file), before);

        ASSERT_TRUE(c.next(logs));
        const std::string after = test::ReadFileBytes(file);
        ASSERT_EQ(after.compare(0, before.size(), before), 0);
        const std::string added = after.substr(before.size());
        EXPECT_EQ(added.find("\r\n"), added.size() - 2) << added;
        EXPECT_TRUE(added.ends_with(c.nextEnd)) << added;
    }
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// Lines the disk would not take are counted for the run, with why the first
// was not written; lines left out past the log's limit are no failures, and
// a new run counts afresh.
TEST(SessionLogsFailedWrite, LinesNotWrittenAreCountedForTheRun) {
    const struct {
        const char* what;
        int lines;               // written after the file may grow no more
        std::size_t lineBytes;   // each
        std::uint64_t expected;  // counted as not written
    } cases[] = {
        {"nothing written after", 0, 10, 0},
        {"three long lines", 3, 64 * 1024, 3},
        {"many short lines", 50, 40, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        SessionLogs logs(folder.path());
        ASSERT_EQ(logs.beginRun().unwritable, "");
        ASSERT_TRUE(logs.writeOperationLog("Session started"));
        {
            const auto before = fs::file_size(logs.operationLogPath());
            FileSizeLimit limit(before);
            if (!limit.set()) GTEST_SKIP() << "the file size limit cannot be set here";
            for (int i = 0; i < c.lines; ++i) {
                EXPECT_FALSE(logs.writeOperationLog(std::string(c.lineBytes, 'x')));
            }
        }
        const SessionLogs::WriteFailures failures = logs.writeFailures();
        EXPECT_EQ(failures.lines, c.expected);
        EXPECT_EQ(failures.reason, c.expected ? std::strerror(EFBIG) : "");
        logs.endRun();
        ASSERT_EQ(logs.beginRun().unwritable, "");
        EXPECT_EQ(logs.writeFailures().lines, 0u);
        logs.endRun();
    }
}

}  // namespace
}  // namespace halyard
