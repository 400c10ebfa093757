// A run owns the logs: one run at a time, through descriptors that a planted
// link cannot redirect, up to a bounded size, and it says when it cannot
// write them at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "session/SessionLogs.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;

TEST(SessionLogsRun, ASecondRunIsRefusedAndLeavesTheFirstRunsLogs) {
    TempFolder folder;
    SessionLogs first(folder.path());
    SessionLogs second(folder.path());
    ASSERT_EQ(first.beginRun().refusal, "");
    first.writeOperationLog("first run");

    const SessionLogs::RunStart refused = second.beginRun();
    EXPECT_EQ(refused.refusal,
              "Another operation is running (process " + std::to_string(::getpid()) + ").");
    second.writeOperationLog("second run");
    const std::string log = ReadFileBytes(first.operationLogPath());
    EXPECT_NE(log.find(" - first run\r\n"), std::string::npos);
    EXPECT_EQ(log.find("second run"), std::string::npos);

    first.endRun();
    ASSERT_EQ(second.beginRun().refusal, "");
    second.writeOperationLog("second run");
    EXPECT_EQ(ReadFileBytes(first.operationLogPath()).find("first run"), std::string::npos);
    second.endRun();
}

// The window may begin a run while the one it stopped is still finishing,
// with the same logs: the old run's end leaves the new run's logs open.
TEST(SessionLogsRun, AnEarlierRunEndingLeavesTheNextRunsLogsOpen) {
    TempFolder folder;
    SessionLogs logs(folder.path());
    ASSERT_EQ(logs.beginRun().refusal, "");
    ASSERT_EQ(logs.beginRun().refusal, "");
    logs.endRun();
    EXPECT_TRUE(logs.writeOperationLog("next run"));
    EXPECT_NE(ReadFileBytes(logs.operationLogPath()).find(" - next run\r\n"), std::string::npos);
    SessionLogs elsewhere(folder.path());
    EXPECT_NE(elsewhere.beginRun().refusal, "");
    logs.endRun();
    EXPECT_EQ(elsewhere.beginRun().refusal, "");
    elsewhere.endRun();
}

// What sits at a log's name when the run begins, or is put there while it
// runs, never receives the device's lines.
TEST(SessionLogsRun, APlantedLinkGetsNothing) {
    struct PlantCase {
        const char* what;
        bool beforeRun;
    };
    for (const PlantCase c :
         {PlantCase{"before the run", true}, PlantCase{"during the run", false}}) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        TempFolder elsewhere;
        const fs::path target = elsewhere.path() / "victim";
        WriteFileBytes(target, "precious\n");
        SessionLogs logs(folder.path());
        const auto plant = [&] {
            fs::remove(logs.operationLogPath());
            fs::create_symlink(target, logs.operationLogPath());
        };
        if (c.beforeRun) {
            fs::create_directories(folder.path());
            WriteFileBytes(logs.operationLogPath(), "");
            plant();
        }
        ASSERT_EQ(logs.beginRun().unwritable, "");
        if (!c.beforeRun) plant();
        EXPECT_TRUE(logs.writeOperationLog("<Password>from the device</Password>"));
        EXPECT_TRUE(logs.writeOperationXml("<x>device line</x>"));
        logs.endRun();
        EXPECT_EQ(ReadFileBytes(target), "precious\n");
    }
}

// The line that reaches the limit keeps a short head and says what it left
// out; past it nothing is written but one line at the run's end saying how
// many lines were left out, so the file stays at the limit however much the
// device or anyone else sends, short lines included.
TEST(SessionLogsRun, PastTheLimitOnlyOneClosingLineIsWritten) {
    TempFolder folder;
    constexpr std::uint64_t kLimit = 4096;
    SessionLogs logs(folder.path(), kLimit);
    ASSERT_EQ(logs.beginRun().unwritable, "");
    const std::string body = "<Body>" + std::string(3000, 'x') + "</Body>";
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(logs.writeOperationXml(body));
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(logs.writeOperationLog("Refused a request"));
    logs.writeConnectionLog(std::string(5000, 'c'));
    logs.writeConnectionLog("short");
    logs.endRun();

    const std::string log = ReadFileBytes(logs.operationLogPath());
    EXPECT_LT(log.size(), kLimit + SessionLogs::kHeadPastLimit + 200);
    EXPECT_NE(log.find(body + "\r\n"), std::string::npos) << "the first line fits whole";
    EXPECT_NE(log.find(" bytes left out: the log reached its limit]\r\n"), std::string::npos);
    const std::string closing = "[... 1098 lines left out: the log reached its limit]\r\n";
    EXPECT_EQ(log.substr(log.size() - closing.size()), closing);
    EXPECT_EQ(log.find("Refused a request"), std::string::npos);
    const std::string connection = ReadFileBytes(logs.connectionLogPath());
    EXPECT_NE(connection.find(" bytes left out: the log reached"), std::string::npos);
    EXPECT_NE(connection.find("[... 1 line left out: the log reached its limit]\r\n"),
              std::string::npos);

    // The next run starts with room again.
    ASSERT_EQ(logs.beginRun().unwritable, "");
    ASSERT_TRUE(logs.writeOperationLog("Session started"));
    logs.endRun();
    EXPECT_NE(ReadFileBytes(logs.operationLogPath()).find("Session started"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(logs.operationLogPath()).find("left out"), std::string::npos);
}

TEST(SessionLogsRun, LogsThatCannotBeWrittenAreSaidOnce) {
    TempFolder folder;
    SessionLogs logs(folder.path());
    fs::create_directories(logs.operationLogPath());  // a folder in the log's place
    const SessionLogs::RunStart start = logs.beginRun();
    EXPECT_EQ(start.refusal, "");
    EXPECT_EQ(
        start.unwritable.rfind(
            "Warning: The session logs cannot be written in " + folder.path().string() + " (", 0),
        0u)
        << start.unwritable;
    EXPECT_NE(start.unwritable.find("); this session is not logged."), std::string::npos);
    EXPECT_FALSE(logs.writeOperationLog("lost"));
    logs.endRun();
    EXPECT_TRUE(fs::is_directory(logs.operationLogPath()));
}

// The last run's logs are deleted while the next run goes on: its logs start
// empty at once, and once that run is over nothing of the last one is left.
TEST(SessionLogsRun, TheLastRunsLogsAreGoneOnceTheNextRunIsOver) {
    TempFolder folder;
    {
        SessionLogs logs(folder.path());
        ASSERT_EQ(logs.beginRun().refusal, "");
        logs.writeOperationLog(std::string(1 << 20, 'x'));
        logs.writeConnectionLog("first run");
        logs.endRun();
        ASSERT_EQ(logs.beginRun().refusal, "");
        EXPECT_EQ(ReadFileBytes(logs.operationLogPath()), "");
        EXPECT_EQ(ReadFileBytes(logs.connectionLogPath()), "");
        logs.writeOperationLog("second run");
        logs.endRun();
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"TR-069Operation.log", "TR-069Status.log", "run.lock"}));
}

}  // namespace
}  // namespace halyard
