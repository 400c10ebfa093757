#include <gtest/gtest.h>

#include <string>

#include "../support/TempFolder.h"
#include "cwmp/SecretMask.h"
#include "session/SessionLogs.h"

namespace halyard {
namespace {

struct LineCase {
    const char* message;
    bool detail;
    const char* text;  // what follows the time stamp and its separator
};

// The time stamp's form is the locale's; the line's shape around it is ours.
TEST(OperationLogLine, ShapesMainAndDetailLines) {
    const LineCase cases[] = {
        {"Session finished", false, "Session finished"},
        {"\tListening to requests", true, "Listening to requests"},
        {"<a>\r\n<b>x\ny</b>\r</a>", false, "<a><b>xy</b></a>"},
        {"\r\n\tafter a break", true, "after a break"},
        {"", false, ""},
        {"\r\n", false, ""},
    };
    const std::time_t when = 1700000000;
    for (const auto& c : cases) {
        const std::string line = FormatOperationLine(c.message, when);
        ASSERT_GE(line.size(), 2u);
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n") << c.message;
        const std::string body = line.substr(0, line.size() - 2);
        EXPECT_EQ(body.find_first_of("\r\n"), std::string::npos) << c.message;
        EXPECT_EQ(body.front() == '\t', c.detail) << c.message;
        const std::string separator = c.detail ? " " : " - ";
        const auto at = body.find(separator);
        ASSERT_NE(at, std::string::npos) << c.message;
        EXPECT_EQ(body.substr(at + separator.size()), c.text) << c.message;
    }
}

TEST(OperationLogLine, KeepsAMegabyteBodyWhole) {
    std::string body(1 << 20, 'x');
    body[1000] = '\n';
    const std::string line = FormatOperationLine("\t" + body, 0);
    EXPECT_EQ(line.size(), line.find(' ') + 1 + body.size() - 1 + 2);
}

// A logged message is written out in pieces; the file must read exactly as if
// the masked copy had been logged as one detail line, also where a secret or a
// line break falls on a piece's edge.
TEST(OperationLogLine, MessageWrittenInPiecesReadsAsOneMaskedLine) {
    std::string big;
    for (int i = 0; i < 4000; ++i) {
        big += "<ParameterValueStruct><Name>A.WEPKey</Name>\r\n<Value>k" + std::to_string(i) +
               "</Value></ParameterValueStruct>\n<Password>p</Password>";
    }
    const std::string cases[] = {
        "<Password>secret</Password>",
        "\r\n<a>\r\nplain</a>\r\n",
        "\t<a>starts with a tab</a>",
        big,
        std::string(200000, '\n') + "<Password>x</Password>",
    };
    for (const auto& xml : cases) {
        test::TempFolder pieces, whole;
        SessionLogs piecesLogs(pieces.path()), wholeLogs(whole.path());
        ASSERT_TRUE(piecesLogs.writeOperationXml(xml));
        ASSERT_TRUE(wholeLogs.writeOperationLog("\t" + MaskSecrets(xml)));
        // The two lines may be a second apart: the time stamp is left out.
        const auto afterTime = [](const std::string& line) { return line.substr(line.find(' ')); };
        const std::string written = test::ReadFileBytes(piecesLogs.operationLogPath());
        ASSERT_EQ(written.front(), '\t');
        EXPECT_EQ(afterTime(written), afterTime(test::ReadFileBytes(wholeLogs.operationLogPath())))
            << xml.substr(0, 60);
        EXPECT_EQ(written.find("secret"), std::string::npos);
    }
}

}  // namespace
}  // namespace halyard
