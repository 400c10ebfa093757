#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "../support/TempFolder.h"
#include "session/SessionLogs.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// Lets this process's files grow only to `bytes` until destroyed: writes past
// it fail with EFBIG, as on a full disk (SIGXFSZ is ignored meanwhile, or it
// would end the process).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        set_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool set() const { return set_; }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool set_ = false;
};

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
