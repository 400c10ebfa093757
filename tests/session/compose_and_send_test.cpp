// What the session composes and logs for each step of a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "cwmp/CwmpComposer.h"
#include "session/ComposeAndSend.h"
#include "session/SessionLogs.h"

namespace halyard {
namespace {

class ComposeAndSendTest : public ::testing::Test {
  protected:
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
            out.push_back(line[0] == '\t' ? "\t" + line.substr(line.find(' ') + 1)
                                          : line.substr(line.find(" - ") + 3));
        }
        return out;
    }

    std::vector<std::string> send(SessionState& state) {
        std::vector<std::string> sent;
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
    EXPECT_NE(sent[0].find(">topsecret</Value>"), std::string::npos);
    const auto log = messages();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].find("topsecret"), std::string::npos);
    EXPECT_NE(log[1].find(">********</Value>"), std::string::npos);
}

}  // namespace
}  // namespace halyard
