/*
 * Tests the log readers against fixture files under HALYARD_FIXTURES/logs and against files
 * written into a per-process temporary folder. ReadConnectionLog yields time and status rows.
 * ReadOperationLog groups detail lines under the most recent main line and marks main lines bold.
 * Missing or empty files give empty results from both readers. One case writes through SessionLogs
 * and reads the result back, so the writer's line shape and the readers are checked together.
 * ReadNewLogLines is exercised as a tail that returns only complete lines after an offset,
 * together with the offset to resume from.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "session/LogReader.h"
#include "session/SessionLogs.h"

namespace halyard {
namespace {

const std::filesystem::path kLogs = std::filesystem::path(HALYARD_FIXTURES) / "logs";

// The folder name carries the process id so concurrent test processes do not share it. TearDown
// removes it with everything written.
class LogReaderFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("halyard-logreader-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The file is written in binary mode and overwritten, so "\r\n" and bare "\n" reach disk
    // unchanged.
    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        const auto file = folder_ / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    std::filesystem::path folder_;
};

TEST(ConnectionLogReader, SplitsAtFirstSeparatorAndSkipsOtherLines) {
    // The dashed status shows that only the first separator splits a line. The last row shows that
    // an empty status still gives a row.
    const std::vector<ConnectionLogRow> expected = {
        {"12/11/2024 7:34:50 PM", "Sending connection request to http://192.168.1.1:7547/"},
        {"12/11/2024 7:34:56 PM", "Connection failed, No Reply From CPE."},
        {"12/11/2024 7:34:57 PM", "Status - with - dashes"},
        {"12/11/2024 7:34:58 PM", ""},
    };
    EXPECT_EQ(ReadConnectionLog(kLogs / "connection.log"), expected);
}

TEST(OperationLogReader, DetailLinesBecomeChildrenOfTheLastMainLine) {
    const std::vector<OperationLogItem> expected = {
        {"12/11/2024 7:35:00 PM - Waiting for CPE session request",
         true,
         {"7:35:01 PM Listening on http://*:7547/acs/"}},
        {"12/11/2024 7:35:02 PM - Receiving CPE Inform message",
         true,
         {"7:35:02 PM From 192.168.1.1", "7:35:02 PM <soap:Envelope>\tinner tab</soap:Envelope>"}},
        {"12/11/2024 7:35:03 PM - Session finished", true, {}},
    };
    EXPECT_EQ(ReadOperationLog(kLogs / "operation.log"), expected);
}

TEST(OperationLogReader, DetailLinesBeforeAnyMainLineStandAloneNotBold) {
    // The second early line ends in a bare LF: both line ends are taken.
    const std::vector<OperationLogItem> expected = {
        {"7:35:01 PM Session stopped by user!", false, {}},
        {"7:35:01 PM second early detail", false, {}},
        {"12/11/2024 7:35:02 PM - Waiting for CPE session request", true, {"7:35:03 PM child"}},
    };
    EXPECT_EQ(ReadOperationLog(kLogs / "operation-detail-first.log"), expected);
}

TEST(LogReaders, MissingFilesGiveEmptyPages) {
    EXPECT_TRUE(ReadConnectionLog(kLogs / "no-such.log").empty());
    EXPECT_TRUE(ReadOperationLog(kLogs / "no-such.log").empty());
}

TEST_F(LogReaderFolder, EmptyFilesGiveEmptyPages) {
    EXPECT_TRUE(ReadConnectionLog(write("empty.log", "")).empty());
    EXPECT_TRUE(ReadOperationLog(write("empty.log", "")).empty());
}

TEST_F(LogReaderFolder, ReadsWhatTheSessionLogsWrite) {
    SessionLogs logs(folder_);
    logs.writeConnectionLog("Connection failed, No Reply From CPE.");
    logs.writeOperationLog("Receiving CPE Inform message");
    // The leading tab makes this a detail line. Its CRLFs are dropped, leaving "
    // <Envelope><Body/></Envelope>" after the time stamp.
    logs.writeOperationLog("\t<Envelope>\r\n<Body/>\r\n</Envelope>");

    const auto rows = ReadConnectionLog(logs.connectionLogPath());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "Connection failed, No Reply From CPE.");
    EXPECT_FALSE(rows[0].time.empty());

    const auto items = ReadOperationLog(logs.operationLogPath());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].bold);
    EXPECT_NE(items[0].text.find(" - Receiving CPE Inform message"), std::string::npos);
    ASSERT_EQ(items[0].children.size(), 1u);
    EXPECT_NE(items[0].children[0].find(" <Envelope><Body/></Envelope>"), std::string::npos);
}

TEST_F(LogReaderFolder, CopesWithManyLinesAndHugeLines) {
    std::string bytes;
    // 4 << 20 is 4,194,304 bytes. The huge body plus 200000 detail lines makes 200001 children,
    // and the body must come back untruncated.
    const std::string body(4 << 20, 'x');  // one 4 MiB SOAP body
    bytes += "d - main\r\n\t" + body + "\r\n";
    for (int i = 0; i < 200000; ++i) bytes += "\tdetail " + std::to_string(i) + "\r\n";
    const auto items = ReadOperationLog(write("big.log", bytes));
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].children.size(), 200001u);
    EXPECT_EQ(items[0].children[0], body);
    EXPECT_EQ(items[0].children.back(), "detail 199999");

    // The status is everything after "t - ", so it must be the whole body.
    const auto rows = ReadConnectionLog(write("big-status.log", "t - " + body + "\r\n"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status.size(), body.size());
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// A viewer following a run reads whole lines as they come, waits for a line
// still being written, and starts over when the next run empties the log.
TEST_F(LogReaderFolder, TailReadsWholeNewLinesAndNoticesARestart) {
    // "one\r\ntwo\r\n" is 10 bytes, hence nextOffset 10. "thr" has no line end yet and is left for
    // the next read.
    const auto file = write("tail.log", "one\r\ntwo\r\nthr");
    LogTail first = ReadNewLogLines(file, 0);
    EXPECT_EQ(first.lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(first.nextOffset, 10u);
    EXPECT_FALSE(first.restarted);

    std::ofstream(file, std::ios::binary | std::ios::app) << "ee\r\n\tfour\r\n";
    LogTail second = ReadNewLogLines(file, first.nextOffset);
    EXPECT_EQ(second.lines, (std::vector<std::string>{"three", "\tfour"}));
    EXPECT_EQ(ReadNewLogLines(file, second.nextOffset).lines, std::vector<std::string>{});

    // The rewritten file is 9 bytes, shorter than second.nextOffset (10 + 14 = 24). The reader
    // flags a restart and reads from the start.
    write("tail.log", "new run\r\n");
    LogTail third = ReadNewLogLines(file, second.nextOffset);
    EXPECT_TRUE(third.restarted);
    EXPECT_EQ(third.lines, std::vector<std::string>{"new run"});

    // A missing file gives no lines rather than an error.
    EXPECT_EQ(ReadNewLogLines(folder_ / "missing.log", 0).lines, std::vector<std::string>{});
}

}  // namespace
}  // namespace halyard
