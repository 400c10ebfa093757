/*
 * Tests the CWMP envelope builders and ComposeAndSend. The Composer tests check the fixed opening
 * tag, which inputs are XML-escaped and which pass through unchanged, that line ends and tabs
 * survive a pugixml parse, and how CommandKeyOf chooses a key. The fixture gives ComposeAndSend a
 * SessionLogs in a randomly named temporary folder and a send callback that collects envelopes. It
 * then compares the envelopes and the operation log, which messages() reduces to message texts,
 * with what the session state should produce.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <random>

#include "cwmp/CwmpComposer.h"
#include "session/ComposeAndSend.h"
#include "session/SessionLogs.h"

namespace halyard {
namespace {

TEST(Composer, OpeningTagIs343Characters) {
    const std::string tag = cwmp::EnvelopeOpeningTag();
    EXPECT_EQ(tag.size(), 343u);
    // The exact length and the double blank are both pinned, so any change to the tag's spacing
    // fails here.
    EXPECT_NE(tag.find("\"  xmlns:SOAP-ENV=\""), std::string::npos);  // two blanks
}

TEST(Composer, OperatorTextsAreEscapedRequestElementsAndIdAreNot) {
    // Paths, names, types and values come from the operator, so &, < and > are escaped, and quotes
    // are escaped too inside the type attribute.
    const std::string names = cwmp::GetParameterNames("A.<&>.");
    EXPECT_NE(names.find("<ParameterPath>A.&lt;&amp;&gt;.</ParameterPath>"), std::string::npos);
    const std::string set = cwmp::SetParameterValues("N&", "xsd:\"x\"", "v<");
    EXPECT_NE(set.find("<Name>N&amp;</Name><Value xsi:type=\"xsd:&quot;x&quot;\">v&lt;</Value>"),
              std::string::npos);
    // A Download request is already XML, so it goes into the Body as it is; the cwmp:ID given to
    // InformResponse is not escaped either.
    const std::string download = cwmp::Download("<cwmp:Download>a&amp;b</cwmp:Download>");
    EXPECT_NE(
        download.find("<SOAP-ENV:Body><cwmp:Download>a&amp;b</cwmp:Download></SOAP-ENV:Body>"),
        std::string::npos);
    EXPECT_NE(cwmp::InformResponse("id&1").find(">id&1</cwmp:ID>"), std::string::npos);
}

// What the device's parser reads back is exactly what the operator typed,
// line ends and tabs included.
TEST(Composer, LineEndsAndTabsReachTheDeviceUnchanged) {
    const std::string texts[] = {"line1\r\nline2", "cr\ronly", "\tlead\n", "plain"};
    for (const std::string& text : texts) {
        // The same text serves as name, type suffix and value, so one loop covers both element
        // text and attribute values; a conforming parser turns raw line breaks into \n and raw
        // whitespace in attributes into spaces, so passing this requires the builder to write them
        // in a form that survives.
        const std::string envelope = cwmp::SetParameterValues(text, "xsd:" + text, text);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(envelope.data(), envelope.size())) << envelope;
        const pugi::xml_node set = doc.first_element_by_path(
            "SOAP-ENV:Envelope/SOAP-ENV:Body/cwmp:SetParameterValues/ParameterList/"
            "ParameterValueStruct");
        EXPECT_EQ(set.child("Name").text().get(), text);
        EXPECT_EQ(set.child("Value").text().get(), text);
        EXPECT_EQ(set.child("Value").attribute("xsi:type").value(), "xsd:" + text);
        // Reloading replaces the previous document with the GetParameterNames envelope.
        const std::string path = cwmp::GetParameterNames(text);
        ASSERT_TRUE(doc.load_buffer(path.data(), path.size())) << path;
        EXPECT_EQ(doc.first_element_by_path("SOAP-ENV:Envelope/SOAP-ENV:Body/"
                                            "cwmp:GetParameterNames/ParameterPath")
                      .text()
                      .get(),
                  text);
    }
}

TEST(Composer, CommandKeyOfTheRequestSent) {
    struct Case {
        const char* request;
        const char* previous;
        const char* expected;
    };
    // A CommandKey element in the request wins even when it is empty; without one, the previous
    // key is kept but cut at its first '<'; with several, the first counts; an unclosed one runs
    // to the end of the request.
    const Case cases[] = {
        {"<cwmp:Download><CommandKey>K1</CommandKey></cwmp:Download>", "", "K1"},
        {"<cwmp:Download><CommandKey></CommandKey></cwmp:Download>", "old", ""},
        {"<cwmp:Download><URL>u</URL></cwmp:Download>", "", ""},
        {"<cwmp:Download><URL>u</URL></cwmp:Download>", "kept", "kept"},
        {"<cwmp:Download><URL>u</URL></cwmp:Download>", "cut<here", "cut"},
        {"<CommandKey>first</CommandKey><CommandKey>second</CommandKey>", "", "first"},
        {"<CommandKey>unterminated", "", "unterminated"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cwmp::CommandKeyOf(c.request, c.previous), c.expected) << c.request;
    }
}

class ComposeAndSendTest : public ::testing::Test {
  protected:
    // A random number in the folder name keeps separate runs from sharing a log folder; the
    // destructor removes the folder again.
    ComposeAndSendTest()
        : folder_(std::filesystem::temp_directory_path() /
                  ("halyard-composer-" + std::to_string(std::random_device()()))),
          logs_(folder_) {}
    ~ComposeAndSendTest() override { std::filesystem::remove_all(folder_); }

    std::vector<std::string> messages() const {
        std::ifstream in(logs_.operationLogPath(), std::ios::binary);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // A trailing \r is dropped first, so CRLF logs compare too; tab lines hold an envelope
            // and keep everything after their first blank, with the tab put back in front; other
            // lines keep only the text after " - ".
            out.push_back(line[0] == '\t' ? "\t" + line.substr(line.find(' ') + 1)
                                          : line.substr(line.find(" - ") + 3));
        }
        return out;
    }

    std::vector<std::string> send(SessionState& state) {
        std::vector<std::string> sent;
        // The callback stands in for the transport and records each envelope in the order it is
        // sent.
        ComposeAndSend(state, logs_, [&](std::string envelope) { sent.push_back(envelope); });
        return sent;
    }

    std::filesystem::path folder_;
    SessionLogs logs_;
};

TEST_F(ComposeAndSendTest, DownloadKeepsItsCommandKey) {
    SessionState state;
    state.downloadRequest = "<cwmp:Download><CommandKey>dl-1</CommandKey></cwmp:Download>";
    EXPECT_EQ(send(state), std::vector<std::string>{cwmp::Download(state.downloadRequest)});
    // CommandKeyOf reads dl-1 from the request, and that key is stored in expectedCommandKey.
    EXPECT_EQ(state.expectedCommandKey, "dl-1");
    EXPECT_EQ(messages(), (std::vector<std::string>{"Sending ACS Download File request",
                                                    "\t" + cwmp::Download(state.downloadRequest)}));
}

TEST_F(ComposeAndSendTest, InformAfterThePingReplyTurnsIntoAResultsRead) {
    SessionState state;
    state.pingRequest = "<cwmp:SetParameterValues/>";
    state.pingSetReplied = true;
    state.informReceived = true;
    state.cwmpId = "9";
    // Only the Inform Response goes out in this call, but the state switches to reading
    // IPPingDiagnostics results: the ping request is cleared, the path and result filter are set,
    // and the log already lists the Get Ping Parameters envelope.
    EXPECT_EQ(send(state), std::vector<std::string>{cwmp::InformResponse("9")});
    EXPECT_EQ(state.pingRequest, "");
    EXPECT_EQ(state.parameterPath, "InternetGatewayDevice.IPPingDiagnostics.");
    EXPECT_EQ(state.resultFilter,
              ".SuccessCount|.FailureCount|.AverageResponse|.MinimumResponse|.MaximumResponse");
    EXPECT_EQ(messages(),
              (std::vector<std::string>{
                  "Sending ACS Inform Response message", "\t" + cwmp::InformResponse("9"),
                  "Sending ACS Get Ping Parameters request",
                  "\t" + cwmp::GetParameterNames("InternetGatewayDevice.IPPingDiagnostics.")}));
}

TEST_F(ComposeAndSendTest, SecretValuesAreMaskedInTheLogOnly) {
    SessionState state;
    state.setName = "InternetGatewayDevice.ManagementServer.Password";
    state.setType = "xsd:string";
    state.setValue = "topsecret";
    const auto sent = send(state);
    ASSERT_EQ(sent.size(), 1u);
    // The device receives the real value; only the logged copy of the envelope, for this Password
    // parameter, shows eight asterisks instead.
    EXPECT_NE(sent[0].find(">topsecret</Value>"), std::string::npos);
    const auto log = messages();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].find("topsecret"), std::string::npos);
    EXPECT_NE(log[1].find(">********</Value>"), std::string::npos);
}

}  // namespace
}  // namespace halyard
