// Download and Upload: the transfer really happens over HTTP and is
// reported in the device's next session.
#include <gtest/gtest.h>

#include "SimFixture.h"
#include "sim/FileTransfer.h"
#include "sim/ModelCsv.h"

namespace halyard::test {
namespace {

// Builds a Download envelope where only the command key and URL vary; user name and password are
// empty, and file size and delay are both zero so the simulator starts fetching at once.
std::string DownloadRequest(const std::string& key, const std::string& url) {
    return AcsEnvelope("acs:Download", "<cwmp:Download><CommandKey>" + key +
                                           "</CommandKey><FileType>1 Firmware Upgrade Image"
                                           "</FileType><URL>" +
                                           url +
                                           "</URL><Username></Username><Password></Password>"
                                           "<FileSize>0</FileSize><DelaySeconds>0</DelaySeconds>"
                                           "</cwmp:Download>");
}

// Builds an Upload envelope of the same shape, with the file type chosen by the caller and no
// FileSize element.
std::string UploadRequest(const std::string& key, const std::string& fileType,
                          const std::string& url) {
    return AcsEnvelope("acs:Upload", "<cwmp:Upload><CommandKey>" + key + "</CommandKey><FileType>" +
                                         fileType + "</FileType><URL>" + url +
                                         "</URL><Username></Username><Password></Password>"
                                         "<DelaySeconds>0</DelaySeconds></cwmp:Upload>");
}

using SimTransfer = SimFixture;

// Six posts, three per session: index 2 answers the Download, index 3 is the next session's
// Inform, index 4 its TransferComplete and index 5 the empty post that ends it.
TEST_F(SimTransfer, DownloadAnswersStatus1ThenReportsTransferComplete) {
    // A 200000-byte image, compared byte for byte at the end with what the simulator kept.
    std::string firmware(200000, 'f');
    acs_.serveFile("/files/fw.bin", firmware);
    startSim();
    auto posts = runSession({DownloadRequest("1234", acs_.url("/files/fw.bin"))}, 2);
    ASSERT_EQ(posts.size(), 6u);
    const std::string& reply = posts[2].body;
    EXPECT_NE(reply.find("<cwmp:DownloadResponse>"), std::string::npos);
    // Status 1 means the transfer goes on after the reply, so its outcome comes only in the
    // following session.
    EXPECT_EQ(TextOf(reply, "Status"), "1");
    EXPECT_EQ(TextOf(reply, "cwmp:ID SOAP-ENV:mustUnderstand=\"1\""), "acs:Download");

    // Event codes come in this order; only "M Download" carries the command key, so the TRANSFER
    // COMPLETE event has an empty key.
    EXPECT_EQ(AllTextsOf(posts[3].body, "EventCode"),
              (std::vector<std::string>{"7 TRANSFER COMPLETE", "M Download"}));
    EXPECT_EQ(AllTextsOf(posts[3].body, "CommandKey"), (std::vector<std::string>{"", "1234"}));
    const std::string& complete = posts[4].body;
    EXPECT_NE(complete.find("<cwmp:TransferComplete>"), std::string::npos);
    EXPECT_EQ(TextOf(complete, "CommandKey"), "1234");
    EXPECT_EQ(TextOf(complete, "FaultCode"), "0");
    EXPECT_NE(complete.find("<FaultString></FaultString>"), std::string::npos);
    // A UTC time written as YYYY-MM-DDThh:mm:ssZ is always 20 characters, so the length alone
    // shows a well-formed time.
    EXPECT_EQ(TextOf(complete, "StartTime").size(), 20u);
    EXPECT_EQ(TextOf(complete, "CompleteTime").size(), 20u);
    EXPECT_EQ(posts[5].body, "");
    EXPECT_EQ(sim_->lastDownload(), firmware);
}

// Nothing is served at this path, so the fetch gets HTTP 404; the Download is still accepted with
// Status 1 and the failure shows up only in the later TransferComplete.
TEST_F(SimTransfer, FailedDownloadReportsFault9010) {
    startSim();
    auto posts = runSession({DownloadRequest("9", acs_.url("/files/missing.bin"))}, 2);
    ASSERT_EQ(posts.size(), 6u);
    EXPECT_EQ(TextOf(posts[2].body, "Status"), "1");
    EXPECT_EQ(TextOf(posts[4].body, "CommandKey"), "9");
    EXPECT_EQ(TextOf(posts[4].body, "FaultCode"), "9010");
    EXPECT_EQ(TextOf(posts[4].body, "FaultString"), "HTTP status 404");
}

// URLs that are not HTTP are refused inside the Download reply itself with fault 9013, so no later
// session ever reports them.
TEST_F(SimTransfer, OnlyHttpUrlsAreFetched) {
    startSim();
    for (std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://x/"}) {
        // The posts returned keep growing across rounds, so each round is checked by its growth of
        // three posts rather than by a total.
        std::size_t before = acs_.posts().size();
        auto posts = runSession({DownloadRequest("5", url)});
        ASSERT_EQ(posts.size(), before + 3) << url;
        EXPECT_EQ(TextOf(posts.back().body, "FaultCode"), "9013") << url;
    }
    ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
    // One session per URL and none after them, since a refused Download leaves nothing to report.
    EXPECT_EQ(sim_->sessionsFinished(), 3u);  // no TransferComplete session followed
}

// The simulator's configuration is sent to the test server, then parsed back with the simulator's
// own model reader to prove the content made the round trip.
TEST_F(SimTransfer, UploadPutsTheConfigurationThenReportsIt) {
    startSim();
    auto posts = runSession(
        {UploadRequest("77", "1 Vendor Configuration File", acs_.url("/upload/config.csv"))}, 2);
    ASSERT_EQ(posts.size(), 6u);
    EXPECT_NE(posts[2].body.find("<cwmp:UploadResponse>"), std::string::npos);
    EXPECT_EQ(TextOf(posts[2].body, "Status"), "1");
    EXPECT_EQ(AllTextsOf(posts[3].body, "EventCode"),
              (std::vector<std::string>{"7 TRANSFER COMPLETE", "M Upload"}));
    EXPECT_EQ(TextOf(posts[4].body, "CommandKey"), "77");
    EXPECT_EQ(TextOf(posts[4].body, "FaultCode"), "0");

    std::string uploaded = acs_.uploaded("/upload/config.csv");
    std::string error;
    auto model = ParseModelCsv(uploaded, &error);
    ASSERT_TRUE(model) << error;
    ASSERT_NE(model->value("InternetGatewayDevice.DeviceInfo.ModelName"), nullptr);
    EXPECT_EQ(*model->value("InternetGatewayDevice.DeviceInfo.ModelName"), "Corvane HG-2200");
}

// The object row "A." comes first with Object 1 and empty value and type, and Writable follows the
// last addParameter flag. A value holding a comma, quotes or CR LF is quoted with its quotes
// doubled, so x,"y" CR LF z becomes "x,""y"" CR LF z".
TEST(SimUploadContent, ConfigurationIsCsvWithTextsQuotedWhereNeeded) {
    DataModel model;
    model.addParameter("A.Plain", "simple", "xsd:string", true);
    model.addParameter("A.Marks", "x,\"y\"\r\nz", "xsd:string", false);
    EXPECT_EQ(UploadContent("1 Vendor Configuration File", model),
              "Parameter,Object,Writable,Value,Value type\r\n"
              "A.,1,0,,\r\n"
              "A.Plain,0,1,simple,xsd:string\r\n"
              "A.Marks,0,0,\"x,\"\"y\"\"\r\nz\",xsd:string\r\n");
}

// The upload fails before it starts, so fault 9011 comes with the zero StartTime that stands for
// no time.
TEST_F(SimTransfer, UploadToAnUnreachableServerReportsFault9011) {
    startSim();
    // Port 1 on loopback: nothing listens there, so the connection is refused at once.
    auto posts = runSession({UploadRequest("8", "2 Vendor Log File", "http://127.0.0.1:1/log")}, 2);
    ASSERT_EQ(posts.size(), 6u);
    EXPECT_EQ(TextOf(posts[4].body, "FaultCode"), "9011");
    EXPECT_EQ(TextOf(posts[4].body, "StartTime"), "0001-01-01T00:00:00Z");
}

// With transferStatus0 each transfer finishes before its reply, so one session gives five posts:
// the Inform, the empty post and three replies. Real times appear in the Status 0 reply, and the
// unserved third Download's failure comes in its own reply as 9010.
TEST_F(SimTransfer, TransferStatus0FinishesBeforeReplying) {
    acs_.serveFile("/files/web.tar", "content");
    auto options = baseOptions();
    options.transferStatus0 = true;
    startSim(options);
    auto posts = runSession({DownloadRequest("1", acs_.url("/files/web.tar")),
                             UploadRequest("2", "2 Vendor Log File", acs_.url("/upload/log")),
                             DownloadRequest("3", acs_.url("/files/none"))});
    ASSERT_EQ(posts.size(), 5u);
    EXPECT_EQ(TextOf(posts[2].body, "Status"), "0");
    EXPECT_NE(TextOf(posts[2].body, "StartTime"), "0001-01-01T00:00:00Z");
    EXPECT_NE(TextOf(posts[2].body, "CompleteTime"), "0001-01-01T00:00:00Z");
    EXPECT_NE(posts[3].body.find("<cwmp:UploadResponse>"), std::string::npos);
    EXPECT_EQ(TextOf(posts[3].body, "Status"), "0");
    EXPECT_NE(acs_.uploaded("/upload/log").find("simulated gateway log"), std::string::npos);
    EXPECT_EQ(TextOf(posts[4].body, "FaultCode"), "9010");
    ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(sim_->sessionsFinished(), 1u);  // nothing left to report later
}

}  // namespace
}  // namespace halyard::test
