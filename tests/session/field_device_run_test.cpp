// Whole runs against a scripted device that behaves as devices in the field
// do: it cannot read a branch by its path, writes booleans as words, reports
// another connection request address, completes old transfers.
#include <gtest/gtest.h>

#include <optional>

#include "../support/FileSizeLimit.h"
#include "../support/OperationRunFixture.h"
#include "cwmp/SecretMask.h"
#include "session/OperationRequests.h"

namespace halyard {
namespace {

using test::CpeEnvelope;
using test::RecordingObserver;
using test::ScriptedDevice;
using test::WaitFor;

constexpr const char* kBranch = "InternetGatewayDevice.LANDevice.1.Hosts.";

std::string HostName(int i) {
    return std::string(kBranch) + "Host." + std::to_string(i) + ".HostName";
}

// The names reply for the branch object, one object per host and its name.
std::string NamesReply(int hosts, const std::string& writable) {
    std::string structs = "<ParameterInfoStruct><Name>" + std::string(kBranch) +
                          "</Name><Writable>0</Writable></ParameterInfoStruct>";
    for (int i = 1; i <= hosts; ++i) {
        structs += "<ParameterInfoStruct><Name>" + std::string(kBranch) + "Host." +
                   std::to_string(i) + ".</Name><Writable>0</Writable></ParameterInfoStruct>";
        structs += "<ParameterInfoStruct><Name>" + HostName(i) + "</Name><Writable>" + writable +
                   "</Writable></ParameterInfoStruct>";
    }
    return CpeEnvelope("acs:GetNames", "<cwmp:GetParameterNamesResponse><ParameterList>" + structs +
                                           "</ParameterList></cwmp:GetParameterNamesResponse>");
}

std::string ValuesReply(int from, int to) {
    std::string structs;
    for (int i = from; i <= to; ++i) {
        structs += "<ParameterValueStruct><Name>" + HostName(i) +
                   "</Name><Value xsi:type=\"xsd:string\">pc" + std::to_string(i) +
                   "</Value></ParameterValueStruct>";
    }
    return CpeEnvelope("acs:GetValues", "<cwmp:GetParameterValuesResponse><ParameterList>" +
                                            structs +
                                            "</ParameterList></cwmp:GetParameterValuesResponse>");
}

const std::string kFault9005 = CpeEnvelope(
    "acs:GetValues",
    "<soap:Fault><faultcode>Client</faultcode><faultstring>CWMP fault</faultstring><detail>"
    "<cwmp:Fault><FaultCode>9005</FaultCode><FaultString>Invalid parameter name</FaultString>"
    "</cwmp:Fault></detail></soap:Fault>");

// The full names a values request asks for, in order.
std::vector<std::string> NamesAskedFor(const std::string& envelope) {
    std::vector<std::string> names;
    for (auto at = envelope.find("<string>"); at != std::string::npos;
         at = envelope.find("<string>", at + 1)) {
        const auto begin = at + 8;
        names.push_back(envelope.substr(begin, envelope.find('<', begin) - begin));
    }
    return names;
}

class FieldDeviceRun : public test::OperationRunFixture {
  protected:
    std::unique_ptr<OperationRun> makeRun(OperationRunOptions options = {true, true, false}) {
        return OperationRunFixture::makeRun(options);
    }

    // The device's Inform once the listener takes it, then its empty POST;
    // the reply to that.
    test::WireReply openSession(ScriptedDevice& device, const std::string& inform) {
        test::WireReply reply;
        EXPECT_TRUE(informOnceListening(device, reply, inform));
        EXPECT_EQ(reply.status, 200);
        return device.post("");
    }
    test::WireReply openSession(ScriptedDevice& device) {
        return openSession(device, CpeEnvelope("1", "<cwmp:Inform></cwmp:Inform>"));
    }

    void startRead(OperationRun& run, std::shared_ptr<RecordingObserver> observer) {
        OperationRequest request;
        request.parameterPath = kBranch;
        run.start(request, "dev", std::move(observer));
    }
    void finish(OperationRun& run) {
        ASSERT_TRUE(WaitFor([&] { return run.finished(); }));
        run.wait();
    }
    std::vector<std::string> valueRows() const {
        std::vector<std::string> rows;
        for (const ResultRow& row : results_.rows()) {
            rows.push_back(row.name + "=" + row.value + (row.writable ? " W" : ""));
        }
        return rows;
    }
    std::vector<std::string> expectedRows(int hosts, const std::string& mark = "") const {
        std::vector<std::string> rows;
        for (int i = 1; i <= hosts; ++i) {
            rows.push_back(std::string(kBranch) + "Host." + std::to_string(i) + ".=");
            rows.push_back(HostName(i) + "=pc" + std::to_string(i) + mark);
        }
        return rows;
    }
};

// A device that faults a values request by partial path gets the names it
// reported instead, in the same session, and the read completes.
TEST_F(FieldDeviceRun, PartialPathFaultIsReadAgainByFullNames) {
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun();
    startRead(*run, observer);
    ScriptedDevice device(acsUrl());
    openSession(device);
    const auto partial = device.post(NamesReply(3, "true"));
    EXPECT_EQ(NamesAskedFor(partial.body), std::vector<std::string>{kBranch});
    const auto byName = device.post(kFault9005);
    EXPECT_EQ(byName.status, 200);
    EXPECT_NE(byName.body.find("<ParameterNames SOAP-ENC:arrayType=\"xsd:string[3]\"><string>" +
                               HostName(1) + "</string>"),
              std::string::npos);
    EXPECT_EQ(NamesAskedFor(byName.body),
              (std::vector<std::string>{HostName(1), HostName(2), HostName(3)}));
    EXPECT_EQ(device.post(ValuesReply(1, 3)).status, 204);
    finish(*run);

    EXPECT_EQ(run->outcome(), RunOutcome::Completed);
    EXPECT_EQ(run->result().kind, RunKind::Success);
    EXPECT_EQ(run->result().message, "");
    EXPECT_EQ(valueRows(), expectedRows(3, " W"));
    EXPECT_TRUE(observer->messages().empty());
    EXPECT_NE(operationLog().find("Reading values by full names"), std::string::npos);
}

// The retry is made once: a device that faults the names too ends the run
// with that fault.
TEST_F(FieldDeviceRun, FaultToTheReadByNamesEndsTheRun) {
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun();
    startRead(*run, observer);
    ScriptedDevice device(acsUrl());
    openSession(device);
    device.post(NamesReply(2, "0"));
    EXPECT_EQ(device.post(kFault9005).status, 200);
    EXPECT_EQ(device.post(kFault9005).status, 204);
    finish(*run);
    EXPECT_EQ(run->result().kind, RunKind::Fault);
    EXPECT_EQ(run->result().message, "Fault: Invalid parameter name (9005)");
    EXPECT_EQ(observer->messages(),
              std::vector<std::string>{"Fault: Invalid parameter name (9005)"});
}

// With the device setting, values are asked for by name from the start, in
// requests of at most 100 names, all in one session.
TEST_F(FieldDeviceRun, ValuesByNameGoInRequestsOfAHundred) {
    profile_.ValuesByName = "1";
    auto run = makeRun();
    startRead(*run, std::make_shared<RecordingObserver>());
    ScriptedDevice device(acsUrl());
    openSession(device);
    auto reply = device.post(NamesReply(250, "1"));
    std::vector<std::size_t> sizes;
    int next = 1;
    while (reply.status == 200 && next <= 250) {
        const auto names = NamesAskedFor(reply.body);
        sizes.push_back(names.size());
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), HostName(next));
        const int last = next + static_cast<int>(names.size()) - 1;
        reply = device.post(ValuesReply(next, last));
        next = last + 1;
    }
    EXPECT_EQ(reply.status, 204);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50}));
    finish(*run);
    EXPECT_EQ(valueRows(), expectedRows(250, " W"));
}

// The same for one run only, through the run's option; a branch without
// parameters needs no values request at all.
TEST_F(FieldDeviceRun, ValuesByNameOfABranchWithoutParametersEndsAfterTheNames) {
    auto run = makeRun({true, true, true});
    startRead(*run, std::make_shared<RecordingObserver>());
    ScriptedDevice device(acsUrl());
    openSession(device);
    EXPECT_EQ(device.post(NamesReply(0, "0")).status, 204);
    finish(*run);
    EXPECT_EQ(run->outcome(), RunOutcome::Completed);
    EXPECT_EQ(run->result().kind, RunKind::Success);
}

TEST_F(FieldDeviceRun, TimeoutIsLoggedAsSuchAndKeepsTheRows) {
    auto run = makeRun();
    startRead(*run, std::make_shared<RecordingObserver>());
    ScriptedDevice device(acsUrl());
    openSession(device);
    device.post(NamesReply(2, "0"));
    run->stopForTimeout(7);
    run->wait();
    EXPECT_EQ(run->outcome(), RunOutcome::Stopped);
    EXPECT_EQ(run->result().kind, RunKind::TimedOut);
    EXPECT_EQ(results_.rowCount(), 4u);
    const std::string log = operationLog();
    EXPECT_NE(log.find("Session stopped: no answer within 7 seconds"), std::string::npos);
    EXPECT_EQ(log.find("stopped by user"), std::string::npos);
}

// A device with a session time limit is given that long, then the run stops
// as unanswered, keeping what came; an unattended window does not wait for ever.
TEST_F(FieldDeviceRun, SessionTimeLimitStopsASilentDevice) {
    profile_.SessionTimeLimit = "1";
    auto run = makeRun();
    startRead(*run, std::make_shared<RecordingObserver>());
    ScriptedDevice device(acsUrl());
    openSession(device);
    device.post(NamesReply(2, "0"));
    ASSERT_TRUE(WaitFor([&] { return run->finished(); }, std::chrono::seconds(20)));
    run->wait();
    EXPECT_EQ(run->result().kind, RunKind::TimedOut);
    EXPECT_EQ(run->result().timeLimitSeconds, 1u);
    EXPECT_EQ(results_.rowCount(), 4u);
    EXPECT_NE(operationLog().find("Session stopped: no answer within 1 second\r\n"),
              std::string::npos);
}

TEST_F(FieldDeviceRun, SessionTimeLimitThatIsNoNumberOfSecondsIsRefused) {
    for (const char* limit : {"0", "604801", "1.5", "-3", "ten"}) {
        profile_.SessionTimeLimit = limit;
        auto run = makeRun();
        startRead(*run, std::make_shared<RecordingObserver>());
        run->wait();
        EXPECT_EQ(run->result().kind, RunKind::Error) << limit;
        EXPECT_EQ(run->result().message,
                  "Error: Invalid session time limit (seconds from 1 to 604800, or empty for "
                  "none).")
            << limit;
    }
}

TEST_F(FieldDeviceRun, WrongCredentialsKeptSendingAreTold) {
    profile_.ACSUsername = "acs";
    profile_.ACSPassword = "right";
    auto run = makeRun();
    run->start(OperationRequest{}, "dev", std::make_shared<RecordingObserver>());
    ScriptedDevice device(acsUrl());
    device.setAuthorization(test::BasicAuthorization("acs:wrong"));
    test::WireReply reply;
    ASSERT_TRUE(WaitFor([&] {
        reply = device.post(CpeEnvelope("1", "<cwmp:Inform></cwmp:Inform>"));
        return !reply.failed;
    }));
    EXPECT_EQ(reply.status, 401);
    run->stopForTimeout(1);
    run->wait();
    EXPECT_EQ(run->outcome(), RunOutcome::Stopped);
    EXPECT_EQ(run->result().kind, RunKind::Fault);
    EXPECT_EQ(run->result().message, "Fault: Authorization failed.");
}

// An Inform names the connection request address the device listens on:
// kept for the device, and the operator hears of it when it is not the
// stored one.
TEST_F(FieldDeviceRun, ReportedConnectionRequestAddressIsKeptAndTold) {
    profile_.CPEAddress = "192.0.2.7";
    profile_.CPEPort = "7547";
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun();
    run->start(OperationRequest{}, "dev", observer);
    ScriptedDevice device(acsUrl());
    const auto close = openSession(
        device, CpeEnvelope("1",
                            "<cwmp:Inform><ParameterList><ParameterValueStruct>"
                            "<Name>InternetGatewayDevice.ManagementServer."
                            "ConnectionRequestURL</Name><Value>http://192.0.2.9:30005/cr"
                            "</Value></ParameterValueStruct></ParameterList></cwmp:Inform>"));
    EXPECT_EQ(close.status, 204);
    finish(*run);
    const std::string note =
        "The device reports its connection request address as http://192.0.2.9:30005/cr; the "
        "stored one is http://192.0.2.7:7547.";
    EXPECT_EQ(observer->messages(), std::vector<std::string>{note});
    EXPECT_EQ(run->reportedConnectionRequestUrl(), "http://192.0.2.9:30005/cr");
    EXPECT_EQ(keptUrl_, "dev http://192.0.2.9:30005/cr");
    EXPECT_NE(operationLog().find("Connection request URL reported: http://192.0.2.9:30005/cr"),
              std::string::npos);
}

// Secrets a device sends, in every form a parser keeps as a value, and
// passwords of URLs wherever they stand, never reach the logs, the note to
// the operator or what is kept for the device. Each secret is "S" and a
// number; none may be found anywhere the operator or a log reader sees.
TEST_F(FieldDeviceRun, SecretsOfTheDeviceReachNoLogNorNote) {
    profile_.CPEAddress = "192.0.2.7";
    profile_.CPEPort = "7547";
    const std::string prefix = std::string(kBranch) + "Host.1.";
    const struct {
        std::string name, value;
    } values[] = {
        {"InternetGatewayDevice.ManagementServer.URL", "http://acsuser:S10x@192.0.2.1:7547/acs"},
        {prefix + "Password", "x<b/>S11x"},
        {prefix + "X_Password", "x<b></b>S12x"},
        {prefix + "KeyPassphrase", "<i>S13x</i>"},
        {prefix + "WPAEncryptionKey", "S14x"},
        {prefix + "AdminPasswd", "S15x"},
        {prefix + "WPS.Pin", "S16x"},
        {prefix + "X_DevicePIN", "S17x"},
        {prefix + "X_Pass<b/>word", "S18x"},
        {prefix + "Comment", "see ftp://u:S19x@files.lan/ and http://v:S20x@h/"},
    };
    std::string structs;
    for (const auto& v : values) {
        structs += "<ParameterValueStruct><Name>" + v.name + "</Name><Value>" + v.value +
                   "</Value></ParameterValueStruct>";
    }
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun();
    startRead(*run, observer);
    ScriptedDevice device(acsUrl());
    openSession(device,
                CpeEnvelope("1",
                            "<cwmp:Inform><ParameterList><ParameterValueStruct>"
                            "<Name>InternetGatewayDevice.ManagementServer."
                            "ConnectionRequestURL</Name><Value>http://cr:S21x@192.0.2.9:30005/cr"
                            "</Value></ParameterValueStruct></ParameterList></cwmp:Inform>"));
    device.post(NamesReply(1, "0"));
    EXPECT_EQ(device
                  .post(CpeEnvelope("acs:GetValues",
                                    "<cwmp:GetParameterValuesResponse><ParameterList>" + structs +
                                        "</ParameterList></cwmp:GetParameterValuesResponse>"))
                  .status,
              204);
    finish(*run);
    std::string seen = operationLog() + test::ReadFileBytes(logs_->connectionLogPath()) + keptUrl_ +
                       run->reportedConnectionRequestUrl();
    for (const std::string& message : observer->messages()) seen += message;
    for (int i = 10; i <= 21; ++i) {
        const std::string secret = "S" + std::to_string(i) + "x";
        EXPECT_EQ(seen.find(secret), std::string::npos) << secret;
    }
    EXPECT_NE(seen.find("http://acsuser:********@192.0.2.1:7547/acs"), std::string::npos);
    EXPECT_NE(seen.find("http://cr:********@192.0.2.9:30005/cr"), std::string::npos);
}

// A disk that cannot take a line loses it, and the run says so at its end:
// to the operator and, where the disk has room again, in the log. The
// operation's own result stands.
TEST_F(FieldDeviceRun, LogLinesTheDiskCannotTakeAreCountedAndTold) {
    const struct {
        const char* what;
        int hosts;  // the values reply holds two structs per host
        const char* warning;
    } cases[] = {
        {"replies larger than the room left", 4000,
         "Warning: 2 log lines could not be written: File too large"},
        {"everything fits", 3, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        results_.clear();
        auto observer = std::make_shared<RecordingObserver>();
        auto run = makeRun();
        startRead(*run, observer);
        ScriptedDevice device(acsUrl());
        openSession(device);
        {
            // The log may grow by 64 KiB more, as a disk about to be full.
            test::FileSizeLimit limit(std::filesystem::file_size(logs_->operationLogPath()) +
                                      64 * 1024);
            if (!limit.set()) GTEST_SKIP() << "the file size limit cannot be set here";
            device.post(NamesReply(c.hosts, "0"));
            EXPECT_EQ(device.post(ValuesReply(1, c.hosts)).status, 204);
            finish(*run);
        }
        EXPECT_EQ(run->result().kind, RunKind::Success);
        EXPECT_EQ(valueRows(), expectedRows(c.hosts));
        const std::vector<std::string> warnings =
            c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{};
        EXPECT_EQ(observer->messages(), warnings);
        const std::string log = operationLog();
        EXPECT_EQ(log.find("Warning:") != std::string::npos, c.warning != nullptr);
        if (c.warning) {
            EXPECT_NE(log.find(c.warning), std::string::npos);
        }
        EXPECT_NE(log.find("Session finished"), std::string::npos) << log;
    }
}

// A reply of tens of megabytes of empty elements is refused before a
// document is built (it would take many times its size): the run ends with
// the error, and no made-up rows. (Names and values replies, read on a
// thread of their own, meet the same bound: the response parser's test.)
TEST_F(FieldDeviceRun, RepliesOfEmptyElementsEndTheRunWithoutADocument) {
    for (const std::string unit : {"<a/>", "x<a/>", "<a b=\"\"/>"}) {
        SCOPED_TRACE(unit);
        results_.clear();
        std::string fill;
        while (fill.size() < (40u << 20)) fill += unit;
        auto observer = std::make_shared<RecordingObserver>();
        auto run = makeRun();
        run->start(MakeGetAttributesRequest(kBranch), "dev", observer);
        ScriptedDevice device(acsUrl());
        openSession(device);
        device.post(CpeEnvelope("acs:GetAttributes",
                                "<cwmp:GetParameterAttributesResponse><ParameterList>" + fill +
                                    "</ParameterList></cwmp:GetParameterAttributesResponse>"));
        finish(*run);
        EXPECT_EQ(run->result().kind, RunKind::Error);
        EXPECT_EQ(run->result().message,
                  "Error: The device's reply (41 MiB) holds too many elements to be read; it "
                  "was not read.");
        EXPECT_EQ(results_.rowCount(), 0u);
    }
}

std::string TransferComplete(const std::string& key, const std::string& code) {
    return CpeEnvelope("t", "<cwmp:TransferComplete><CommandKey>" + key +
                                "</CommandKey><FaultStruct><FaultCode>" + code +
                                "</FaultCode><FaultString>Download failed</FaultString>"
                                "</FaultStruct><StartTime>T1</StartTime><CompleteTime>T2"
                                "</CompleteTime></cwmp:TransferComplete>");
}

class TransferRun : public FieldDeviceRun {
  protected:
    // A download with CommandKey "now".
    void startDownload(OperationRun& run, std::shared_ptr<RecordingObserver> observer) {
        OperationRequest request;
        request.downloadRequest =
            "<cwmp:Download><CommandKey>now</CommandKey><URL>http://f/x</URL></cwmp:Download>";
        run.start(request, "dev", std::move(observer));
    }
    // The first session: the device takes the download on for later (Status 1).
    void acceptDownload(ScriptedDevice& device) {
        EXPECT_NE(openSession(device).body.find("<cwmp:Download>"), std::string::npos);
        EXPECT_EQ(device
                      .post(CpeEnvelope("acs:Download",
                                        "<cwmp:DownloadResponse><Status>1</Status>"
                                        "</cwmp:DownloadResponse>"))
                      .status,
                  204);
    }
};

// A TransferComplete of an earlier operation is answered, and the operator
// hears of it once this run's transfer is done.
TEST_F(TransferRun, EarlierTransferIsReportedAfterTheRun) {
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun();
    startDownload(*run, observer);
    ScriptedDevice device(acsUrl());
    acceptDownload(device);
    device.post(CpeEnvelope("2", "<cwmp:Inform></cwmp:Inform>"));
    EXPECT_NE(device.post(TransferComplete("old", "9010")).body.find("TransferCompleteResponse"),
              std::string::npos);
    EXPECT_EQ(device.post("").status, 204);
    EXPECT_FALSE(run->finished());
    device.post(CpeEnvelope("3", "<cwmp:Inform></cwmp:Inform>"));
    device.post(TransferComplete("now", "0"));
    EXPECT_EQ(device.post("").status, 204);
    finish(*run);
    EXPECT_EQ(observer->messages(),
              std::vector<std::string>{"The device also reported an earlier transfer: CommandKey "
                                       "\"old\", failed with Download failed (9010), started T1, "
                                       "ended T2."});
    // Another operation's failure is no failure of this run.
    EXPECT_EQ(run->result().kind, RunKind::Success);
    EXPECT_FALSE(run->result().transferFault);
}

// The run's own transfer, reported as failed, ends the session as any
// report does, with no message; the result tells the fault the device gave.
TEST_F(TransferRun, OwnTransferReportedAsFailedIsTheRunsFault) {
    const struct {
        const char* code;
        RunKind kind;
        std::optional<FaultStruct> fault;
    } cases[] = {
        {"0", RunKind::Success, std::nullopt},
        {"", RunKind::Success, std::nullopt},
        {"9010", RunKind::Fault, FaultStruct{"9010", "Download failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        results_.clear();
        auto observer = std::make_shared<RecordingObserver>();
        auto run = makeRun();
        startDownload(*run, observer);
        ScriptedDevice device(acsUrl());
        acceptDownload(device);
        device.post(CpeEnvelope("2", "<cwmp:Inform></cwmp:Inform>"));
        device.post(TransferComplete("now", c.code));
        EXPECT_EQ(device.post("").status, 204);
        finish(*run);
        const RunResult result = run->result();
        EXPECT_EQ(result.outcome, RunOutcome::Completed);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.message, "");
        ASSERT_EQ(result.transferFault.has_value(), c.fault.has_value());
        if (c.fault) {
            EXPECT_EQ(result.transferFault->code, c.fault->code);
            EXPECT_EQ(result.transferFault->faultString, c.fault->faultString);
        }
        EXPECT_TRUE(observer->messages().empty());
    }
}

// A TransferComplete that no transfer of this run asked for (a read sends no
// Download or Upload) is an earlier transfer, whatever its key: the read
// keeps its rows and succeeds, and the operator hears of the other transfer.
TEST_F(FieldDeviceRun, StrayTransferCompleteDuringAReadIsAnEarlierTransfer) {
    const struct {
        const char* key;
        const char* code;
    } cases[] = {{"", "9010"}, {"", "0"}, {"old", "9010"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("key \"") + c.key + "\" code " + c.code);
        results_.clear();
        auto observer = std::make_shared<RecordingObserver>();
        auto run = makeRun();
        startRead(*run, observer);
        ScriptedDevice device(acsUrl());
        test::WireReply reply;
        ASSERT_TRUE(
            informOnceListening(device, reply, CpeEnvelope("1", "<cwmp:Inform></cwmp:Inform>")));
        EXPECT_NE(
            device.post(TransferComplete(c.key, c.code)).body.find("TransferCompleteResponse"),
            std::string::npos);
        EXPECT_EQ(device.post("").status, 200);
        EXPECT_EQ(device.post(NamesReply(2, "0")).status, 200);
        EXPECT_EQ(device.post(ValuesReply(1, 2)).status, 204);
        finish(*run);
        EXPECT_EQ(run->result().kind, RunKind::Success);
        EXPECT_EQ(run->result().message, "");
        EXPECT_FALSE(run->result().transferFault);
        EXPECT_EQ(valueRows(), expectedRows(2));
        const std::string how =
            std::string(c.code) == "0" ? "completed" : "failed with Download failed (9010)";
        EXPECT_EQ(observer->messages(),
                  std::vector<std::string>{"The device also reported an earlier transfer: "
                                           "CommandKey \"" +
                                           std::string(c.key) + "\", " + how +
                                           ", started T1, ended T2."});
    }
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// Replies of megabytes are logged while they are read: each still stands in
// the operation log as one line, whole and in its place, and every row is
// read, whether the reply is read in slices or as one document.
TEST_F(FieldDeviceRun, LargeRepliesAreLoggedWholeInTheirPlaceAndReadWhole) {
    constexpr int kHosts = 10000;
    auto observer = std::make_shared<RecordingObserver>();
    auto run = makeRun();
    startRead(*run, observer);
    ScriptedDevice device(acsUrl());
    openSession(device);
    const std::string names = NamesReply(kHosts, "1");
    // A comment keeps the values from being read in slices: that reply is
    // taken apart where it lies, once its line has been written.
    std::string values = ValuesReply(1, kHosts);
    values.insert(values.find("<ParameterValueStruct>"), "<!-- hosts -->");
    ASSERT_GT(names.size(), 1024u * 1024u);
    ASSERT_GT(values.size(), 1024u * 1024u);
    EXPECT_EQ(device.post(names).status, 200);
    EXPECT_EQ(device.post(values).status, 204);
    finish(*run);

    EXPECT_EQ(valueRows(), expectedRows(kHosts, " W"));
    const std::string log = operationLog();
    for (const auto& [body, next] : {std::pair{names, "Sending ACS Get Parameter Values request"},
                                     std::pair{values, "Sending ACS Close Session message"}}) {
        const std::size_t at = log.find(body);
        ASSERT_NE(at, std::string::npos);
        const std::size_t lineStart = log.rfind("\r\n", at) + 2;
        EXPECT_EQ(log.compare(lineStart, 1, "\t"), 0);
        EXPECT_EQ(log.find("\r\n", lineStart), at + body.size());
        const std::size_t nextLine = at + body.size() + 2;
        EXPECT_NE(log.substr(nextLine, log.find("\r\n", nextLine) - nextLine).find(next),
                  std::string::npos);
    }
}

TEST_F(FieldDeviceRun, LargeRepliesHideTheirSecretsInTheLog) {
    constexpr int kHosts = 10000;
    auto run = makeRun();
    startRead(*run, std::make_shared<RecordingObserver>());
    ScriptedDevice device(acsUrl());
    openSession(device);
    // A secret in each, where their lines are masked while the rest is read:
    // a password element in the names reply's header, and a pass phrase
    // among the last of the values.
    std::string names = NamesReply(kHosts, "1");
    names.insert(names.find("</soap:Header>"), "<Password>names-secret</Password>");
    std::string values = ValuesReply(1, kHosts);
    values.insert(values.rfind("<ParameterValueStruct>"),
                  "<ParameterValueStruct><Name>" + std::string(kBranch) +
                      "Host.1.KeyPassphrase</Name><Value xsi:type=\"xsd:string\">values-secret"
                      "</Value></ParameterValueStruct>");
    ASSERT_GT(names.size(), 1024u * 1024u);
    ASSERT_GT(values.size(), 1024u * 1024u);
    EXPECT_EQ(device.post(names).status, 200);
    EXPECT_EQ(device.post(values).status, 204);
    finish(*run);

    const std::string log = operationLog();
    EXPECT_EQ(log.find("names-secret"), std::string::npos);
    EXPECT_EQ(log.find("values-secret"), std::string::npos);
    for (const std::string& body : {names, values}) {
        EXPECT_NE(log.find(" " + MaskSecrets(body) + "\r\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace halyard
