/*
 * End-to-end tests of the ACS listener. A ListenerHarness starts a run from an OperationRequest
 * and optional credentials, and a ScriptedDevice plays the CPE by sending HTTP requests to the
 * harness URL. Each test checks the replies on the wire: status, headers and body. Once stop or
 * waitFinished has ended the run, it checks the harness state, the operation log, the parser's
 * recorded bodies and the observer calls. The device's posts must follow the CWMP order: an
 * Inform, then an empty post, then one response for each ACS request. A few tests use
 * HttpRequestQueue directly to check binding, shutdown and request fields without a run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <thread>

#include "../support/ListenerHarness.h"
#include "../support/ScriptedDevice.h"
#include "cwmp/CwmpComposer.h"

namespace halyard::test {
namespace {

// An Inform with cwmp:ID 42 and event code 6 CONNECTION REQUEST. The tests expect
// InformResponse("42") to echo that ID and state().cwmpId to read "42" afterwards.
const std::string kInform =
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:cwmp=\"urn:dslforum-org:cwmp-1-0\"><soap:Header><cwmp:ID soap:mustUnderstand=\"1\">"
    "42</cwmp:ID></soap:Header><soap:Body><cwmp:Inform><Event><EventStruct><EventCode>"
    "6 CONNECTION REQUEST</EventCode></EventStruct></Event></cwmp:Inform></soap:Body>"
    "</soap:Envelope>";

// Wraps a body in a SOAP envelope whose header ID is id, such as "acs:GetNames". The envelope
// declares no namespaces, yet the tests expect the listener to route these replies.
std::string Reply(const std::string& id, const std::string& body) {
    return "<soap:Envelope><soap:Header><cwmp:ID>" + id + "</cwmp:ID></soap:Header><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

// A read operation on one path. The tests show that the run then sends GetParameterNames, then
// GetParameterValues for that path, and closes the session with a 204.
OperationRequest ReadRequest(const std::string& path = "InternetGatewayDevice.DeviceInfo.") {
    OperationRequest request;
    request.caption = captions::kReadParameters;
    request.parameterPath = path;
    return request;
}

// Matches a whole log line exactly, not a substring.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// --- authentication ---------------------------------------------------------

struct AuthCase {
    // Names the case and, through the generator below, the test.
    const char* what;
    const char* username;
    const char* password;
    std::string authorization;  // "" sends no header
    // True means the first Inform gets 200 and an InformResponse; false means it gets 401.
    bool accepted;
    // May stay empty for a refusal too, as the "not base64" case expects.
    const char* resultMessage;  // after a refusal
};

class AuthenticationTest : public ::testing::TestWithParam<AuthCase> {};

// On refusal the listener sends a Basic challenge with no body and logs the authentication
// request. The parser records nothing, so the refused Inform never reaches it.
TEST_P(AuthenticationTest, GatesTheFirstRequest) {
    const AuthCase& c = GetParam();
    ListenerHarness harness;
    // An empty user name and password mean no authentication is configured, so any header, even a
    // Digest one, is accepted.
    harness.start(ReadRequest(), c.username, c.password);
    ScriptedDevice device(harness.url());
    device.setAuthorization(c.authorization);
    const WireReply reply = device.post(kInform);
    if (c.accepted) {
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, cwmp::InformResponse("42"));
        harness.stop();
        EXPECT_EQ(harness.state().resultMessage, "");
        return;
    }
    EXPECT_EQ(reply.status, 401);
    // libmicrohttpd writes its own reason phrase for every status.
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(reply.header("www-authenticate"), "Basic realm=\"Halyard\"");
    EXPECT_FALSE(reply.hasHeader("content-type"));
    EXPECT_EQ(reply.body, "");
    harness.stop();
    EXPECT_EQ(harness.state().resultMessage, c.resultMessage);
    EXPECT_TRUE(Contains(harness.operationLogMessages(), "Sending ACS Authentication request"));
    EXPECT_TRUE(harness.parser().bodies().empty());
}

// The cases show the comparison rules. The user name is compared without case ("ACS" accepts
// "acs:pw"), but the password is compared exactly ("Secret" refuses "secret"). The decoded text
// splits at its first colon, so "acs:p:w" gives user "acs" and password "p:w". Text with no colon
// is compared with both, so "same" passes when both are "same". The scheme word matches in any
// case: substr(6) drops the six characters "Basic " and "basic " is put in front instead.
INSTANTIATE_TEST_SUITE_P(
    Listener, AuthenticationTest,
    ::testing::Values(
        AuthCase{"none configured", "", "", "", true, ""},
        AuthCase{"none configured, header ignored", "", "", "Digest nonsense", true, ""},
        AuthCase{"missing header", "acs", "pw", "", false,
                 "Fault: Authorization header too short."},
        AuthCase{"wrong scheme", "acs", "pw", "Digest username=\"acs\"", false,
                 "Fault: Authorization header does not start with type 'basic'!"},
        AuthCase{"wrong password", "acs", "pw", BasicAuthorization("acs:px"), false,
                 "Fault: Authorization failed."},
        AuthCase{"password differs in case", "acs", "Secret", BasicAuthorization("acs:secret"),
                 false, "Fault: Authorization failed."},
        AuthCase{"wrong user", "acs", "pw", BasicAuthorization("other:pw"), false,
                 "Fault: Authorization failed."},
        AuthCase{"not base64", "acs", "pw", "Basic !!!!", false, ""},
        AuthCase{"no colon compares the whole text with both", "same", "same",
                 BasicAuthorization("same"), true, ""},
        AuthCase{"user name differs in case", "ACS", "pw", BasicAuthorization("acs:pw"), true, ""},
        AuthCase{"scheme in small letters", "acs", "pw",
                 "basic " + BasicAuthorization("acs:pw").substr(6), true, ""},
        AuthCase{"password holds a colon", "acs", "p:w", BasicAuthorization("acs:p:w"), true, ""}),
    [](const ::testing::TestParamInfo<AuthCase>& caseInfo) {
        // gtest allows only letters, digits and underscores in parameter names. For example, "none
        // configured, header ignored" becomes "none_configured__header_ignored".
        std::string name = caseInfo.param.what;
        for (char& ch : name) {
            // The cast to unsigned char keeps isalnum defined for bytes above 127.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// Once one request has passed authentication, later requests without a header are accepted, both
// in the same session and in a new connection's session. The success line appears only once.
TEST(Listener, CorrectCredentialsHoldForTheRestOfTheRun) {
    ListenerHarness harness;
    OperationRequest request = ReadRequest();
    // With no path and a downloadRequest set, the run sends this Download instead of a read.
    request.parameterPath.clear();
    request.downloadRequest = "<cwmp:Download><CommandKey>k</CommandKey></cwmp:Download>";
    harness.start(request, "acs", "pw");
    ScriptedDevice device(harness.url());
    EXPECT_EQ(device.post(kInform).status, 401);
    device.setAuthorization(BasicAuthorization("acs:pw"));
    EXPECT_EQ(device.post(kInform).status, 200);
    device.setAuthorization("");
    EXPECT_EQ(device.post("").status, 200);  // the Download
    // A DownloadResponse is the last step, so the session closes with 204.
    EXPECT_EQ(device
                  .post(Reply("acs:Download",
                              "<cwmp:DownloadResponse><Status>1</Status>"
                              "</cwmp:DownloadResponse>"))
                  .status,
              204);
    // A later CWMP session of the same run is not examined again.
    ScriptedDevice laterSession(harness.url());
    EXPECT_EQ(laterSession.post(kInform).status, 200);
    harness.stop();
    const auto log = harness.operationLogMessages();
    // Exactly one success line: the second session was not checked again.
    EXPECT_EQ(std::count(log.begin(), log.end(), "\tAuthentication completed successfully"), 1);
    EXPECT_EQ(harness.state().resultMessage, "");
}

// --- verbs and paths --------------------------------------------------------

// Someone checking the port (a browser, a monitor) is answered and the run
// goes on: the device's session that follows completes the read.
TEST(Listener, GetAndOtherVerbsAreAnsweredAndTheRunGoesOn) {
    ListenerHarness harness;
    harness.start(ReadRequest());
    ScriptedDevice browser(harness.url());
    // A GET is answered with 200 and the body "Halyard". Other verbs get 501 with an empty body,
    // and neither ends the run.
    const WireReply get = browser.get();
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.body, "Halyard");
    const WireReply put = browser.custom("PUT");
    EXPECT_EQ(put.status, 501);
    EXPECT_EQ(put.body, "");
    const WireReply options = browser.custom("OPTIONS");
    EXPECT_EQ(options.status, 501);

    ScriptedDevice device(harness.url());
    EXPECT_EQ(device.post(kInform).status, 200);
    // The run still works after those requests: the device's empty post receives
    // GetParameterNames.
    const WireReply names = device.post("");
    EXPECT_NE(names.body.find("GetParameterNames"), std::string::npos) << names.body;
    harness.stop();
    const auto log = harness.operationLogMessages();
    // std::search needs these four lines to appear next to each other, in this order. The 7 is
    // PUT's number (see the next test).
    const std::vector<std::string> verbLines = {
        "Receiving Unknown request", "\tReceiving 7 request", "Sending Unknown Verb message",
        "\tSending Not Implemented message"};
    EXPECT_NE(std::search(log.begin(), log.end(), verbLines.begin(), verbLines.end()), log.end());
    EXPECT_EQ(std::count(log.begin(), log.end(), "\tAnswered a GET from 127.0.0.1"), 1);
}

// Only exact uppercase names from OPTIONS to SEARCH get their own numbers. PATCH, lowercase "get"
// and the empty string all get 1.
TEST(Listener, VerbNumbersFollowThePlatformEnumeration) {
    const std::pair<const char*, int> cases[] = {
        {"OPTIONS", 3}, {"GET", 4},       {"HEAD", 5},       {"POST", 6},   {"PUT", 7},
        {"DELETE", 8},  {"TRACE", 9},     {"CONNECT", 10},   {"TRACK", 11}, {"MOVE", 12},
        {"COPY", 13},   {"PROPFIND", 14}, {"PROPPATCH", 15}, {"MKCOL", 16}, {"LOCK", 17},
        {"UNLOCK", 18}, {"SEARCH", 19},   {"PATCH", 1},      {"get", 1},    {"", 1}};
    for (const auto& [verb, number] : cases) EXPECT_EQ(HttpVerbNumber(verb), number) << verb;
}

TEST(Listener, PathsOutsideTheAcsPathGet404AndAreNotServed) {
    ListenerHarness harness;
    harness.start(ReadRequest());
    // harness.queue().port() gives the port actually bound, so the base URL can be built here.
    const std::string base = "http://127.0.0.1:" + std::to_string(harness.queue().port());
    // Only "/acs" itself and paths below "/acs/" are served. "/acsx" shares the prefix but lacks
    // the slash, so it gets 404, as do "/" and "/ac".
    for (const char* path : {"/", "/acsx", "/other/acs", "/ac"}) {
        ScriptedDevice stray(base + path);
        EXPECT_EQ(stray.post(kInform).status, 404) << path;
    }
    ScriptedDevice below(base + "/acs/cpe1");
    EXPECT_EQ(below.post(kInform).status, 200);
    // An Inform under /acs/cpe1 starts the session, but the run is not finished: it still waits
    // for the empty post.
    EXPECT_FALSE(harness.finished());
    harness.stop();
    // cwmpId "42" shows that the Inform from the sub-path was processed.
    EXPECT_EQ(harness.state().cwmpId, "42");
}

// --- HTTP details -----------------------------------------------------------

TEST(Listener, OversizedBodiesGet413AndAreNeverQueued) {
    ListenerHarness harness;
    harness.start(ReadRequest());
    // One byte over kMaxBodyBytes: 413 whether the length is declared in advance or arrives in
    // chunks.
    const std::string huge(HttpRequestQueue::kMaxBodyBytes + 1, 'x');
    {
        ScriptedDevice device(harness.url());
        EXPECT_EQ(device.post(huge).status, 413);
    }
    {
        ScriptedDevice device(harness.url());
        EXPECT_EQ(device.postChunked(huge).status, 413);
    }
    // A body of exactly the limit still gets through.
    ScriptedDevice device(harness.url());
    std::string atLimit = kInform;
    // Pads kInform with spaces to exactly kMaxBodyBytes. The trailing blanks do not stop it being
    // read as an Inform.
    atLimit.resize(HttpRequestQueue::kMaxBodyBytes, ' ');
    const WireReply reply = device.post(atLimit);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, cwmp::InformResponse("42"));
    harness.stop();
    // None of the three posts left a body with the parser. The 413 ones were refused, and the
    // accepted one is an Inform, which never shows up in bodies() in these tests.
    EXPECT_EQ(harness.parser().bodies().size(), 0u);
    const auto log = harness.operationLogMessages();
    // One Inform line only: the refused posts were never logged as messages.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Receiving CPE Inform message"), 1);
}

// A whole read session over one kept-alive connection, mixing Expect: 100-continue posts with
// chunked ones.
TEST(Listener, KeepAliveExpectContinueAndChunkedBodiesWork) {
    ListenerHarness harness;
    harness.start(ReadRequest());
    ScriptedDevice device(harness.url());
    WireReply reply = device.post(kInform, {"Expect: 100-continue"});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, cwmp::InformResponse("42"));
    // An empty chunked body counts as the empty post and brings GetParameterNames.
    reply = device.postChunked("");
    EXPECT_EQ(reply.body, cwmp::GetParameterNames("InternetGatewayDevice.DeviceInfo."));
    reply = device.postChunked(Reply("acs:GetNames",
                                     "<cwmp:GetParameterNamesResponse>"
                                     "</cwmp:GetParameterNamesResponse>"));
    EXPECT_EQ(reply.body, cwmp::GetParameterValues("InternetGatewayDevice.DeviceInfo."));
    reply = device.post(Reply("acs:GetValues",
                              "<cwmp:GetParameterValuesResponse>"
                              "</cwmp:GetParameterValuesResponse>"),
                        {"Expect: 100-continue"});
    EXPECT_EQ(reply.status, 204);
    EXPECT_EQ(reply.body, "");
    // One connection in total confirms that keep-alive held across all four posts.
    EXPECT_EQ(device.connectionsOpened(), 1);
    ASSERT_TRUE(harness.waitFinished());
    // Two bodies: the names and values responses. The Inform and the empty post are not recorded.
    ASSERT_EQ(harness.parser().bodies().size(), 2u);
    EXPECT_EQ(
        harness.parser().bodies()[0],
        Reply("acs:GetNames", "<cwmp:GetParameterNamesResponse></cwmp:GetParameterNamesResponse>"));
}

TEST(Listener, RepliesCarryOnlyTheExpectedHeaders) {
    ListenerHarness harness;
    harness.start(ReadRequest());
    ScriptedDevice device(harness.url());
    const WireReply reply = device.post(kInform);
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 200 OK");
    std::vector<std::string> names;
    for (const auto& [name, value] : reply.headers) names.push_back(name);
    // libmicrohttpd adds its Date header; nothing else beyond ours, and the
    // InformResponse names the session by a cookie.
    EXPECT_EQ(names,
              (std::vector<std::string>{"content-length", "content-type", "date", "set-cookie"}));
    // The session cookie is 32 lowercase hex digits with Path=/.
    EXPECT_TRUE(std::regex_match(reply.header("set-cookie"),
                                 std::regex("HalyardSession=[0-9a-f]{32}; Path=/")))
        << reply.header("set-cookie");
    const WireReply getNames = device.post("");
    EXPECT_EQ(getNames.status, 200);
    // These responses carry an ID but an empty body, and the session still moves on to the closing
    // 204.
    device.post(Reply("acs:GetNames", ""));
    const WireReply closing = device.post(Reply("acs:GetValues", ""));
    EXPECT_EQ(closing.statusLine, "HTTP/1.1 204 No Content");
    // No Content-Length on 204: HTTP forbids it there, so libmicrohttpd leaves it out.
    names.clear();
    for (const auto& [name, value] : closing.headers) names.push_back(name);
    // The 204 carries no set-cookie and no content-length.
    EXPECT_EQ(names, (std::vector<std::string>{"content-type", "date"}));
    ASSERT_TRUE(harness.waitFinished());
}

TEST(Listener, BodyEndsAtItsFirstZeroByte) {
    // The body comes in pieces of at most 64 KiB: a zero byte in a later
    // piece, or in the first, ends it where it is.
    const std::string padding(300 * 1024, ' ');
    struct Case {
        const char* name;
        std::string before;  // what the message is
        std::string after;   // what follows its first zero byte
    };
    const std::vector<Case> cases = {
        {"in the first piece", "<x/>", kInform},
        {"pieces later", "<x/>" + padding, kInform},
        {"with a second one after it", "<x/>" + padding, std::string(kInform) + '\0' + kInform},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListenerHarness harness;
        OperationRequest request;
        // A request with only a caption gives the run nothing to send, so the post after the
        // Inform closes the session with 204.
        request.caption = "Wait...";
        harness.start(request);
        ScriptedDevice device(harness.url());
        EXPECT_EQ(device.post(kInform).status, 200);
        // Not an Inform: the text after the zero byte is not part of the message.
        EXPECT_EQ(device.post(c.before + '\0' + c.after).status, 204);
        ASSERT_TRUE(harness.waitFinished());
        EXPECT_TRUE(Contains(harness.operationLogMessages(), "Receiving CPE Unknown message"));
        // The parser sees exactly the text before the zero byte.
        EXPECT_EQ(harness.parser().bodies(), std::vector<std::string>{c.before});
    }
}

// --- stop, shutdown and the end of the run -----------------------------------

TEST(Listener, StopWhileWaitingEndsTheRunWithoutTouchingTheDialog) {
    ListenerHarness harness;
    harness.start(ReadRequest());
    // Waits for the listening line so that stop hits a run that is waiting, not one still starting
    // up.
    ASSERT_TRUE(WaitFor(
        [&] { return Contains(harness.operationLogMessages(), "\tListening to requests"); }));
    harness.stop();
    EXPECT_TRUE(harness.finished());
    // No observer calls at all: a stopped run leaves the dialog and the result columns alone.
    EXPECT_TRUE(harness.observer().calls().empty());
    const auto log = harness.operationLogMessages();
    EXPECT_EQ(log.back(), "Session finished");
}

TEST(Listener, ShutdownReleasesARequestThatWaitsForItsReply) {
    // Uses the queue with no harness: it binds to port 0 on loopback only, and port() reports the
    // port it got.
    HttpRequestQueue queue;
    queue.setLoopbackOnly(true);
    std::string error;
    ASSERT_TRUE(queue.bind(0, "/acs", &error)) << error;
    WireReply reply;
    // The device posts on its own thread because post blocks until a reply comes or the daemon
    // stops.
    std::thread device([&] {
        ScriptedDevice cpe("http://127.0.0.1:" + std::to_string(queue.port()) + "/acs");
        reply = cpe.post(kInform);
    });
    // receive hands over the parsed request: method, path, remote address and the whole body,
    // while the device still waits.
    const std::optional<HttpRequest> request = queue.receive();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->path, "/acs");
    EXPECT_EQ(request->remoteAddress, "127.0.0.1");
    EXPECT_EQ(request->body, kInform);
    queue.shutdown();  // never replied: the device is let go, the daemon stops
    device.join();
    // The waiting client either loses its connection or gets a 503.
    EXPECT_TRUE(reply.failed || reply.status == 503);
    // After shutdown, receive returns an empty optional and does not block.
    EXPECT_FALSE(queue.receive().has_value());
    queue.reply(request->id, HttpReply{});  // too late: ignored
}

TEST(Listener, BusyPortIsReportedInWords) {
    HttpRequestQueue first;
    first.setLoopbackOnly(true);
    std::string error;
    ASSERT_TRUE(first.bind(0, "/acs", &error));
    HttpRequestQueue second;
    second.setLoopbackOnly(true);
    // The second bind on the same port fails, and the error holds the system's text for the busy
    // address.
    EXPECT_FALSE(second.bind(first.port(), "/acs", &error));
    EXPECT_NE(error.find("Address already in use"), std::string::npos) << error;
}

TEST(Listener, SetValueIsWrittenIntoItsRowAtTheEnd) {
    ListenerHarness harness;
    const std::string name = "InternetGatewayDevice.ManagementServer.PeriodicInformInterval";
    // Two rows, so the test can show that only the row with the set name changes.
    harness.results().appendRow("Other", "1");
    harness.results().appendRow(name, "60");
    OperationRequest request;
    request.setName = name;
    request.setType = "xsd:unsignedInt";
    request.setValue = "300";
    harness.start(request);
    ScriptedDevice device(harness.url());
    device.post(kInform);
    // The empty post fetches SetParameterValues.
    device.post("");
    EXPECT_EQ(device
                  .post(Reply("acs:SetParameter",
                              "<cwmp:SetParameterValuesResponse>"
                              "<Status>0</Status>"
                              "</cwmp:SetParameterValuesResponse>"))
                  .status,
              204);
    ASSERT_TRUE(harness.waitFinished());
    // Status 0 in the response leads to row 1's value changing from 60 to 300, while row 0 keeps
    // its value of 1.
    EXPECT_EQ(harness.results().row(1).value, "300");
    EXPECT_EQ(harness.results().row(0).value, "1");
    // The dialog is closed first, then the columns are fitted, in that order.
    EXPECT_EQ(harness.observer().calls(),
              (std::vector<std::string>{"closeWaitDialog", "fitResultColumns"}));
}

TEST(Listener, OneReadIsLoggedLineByLine) {
    ListenerHarness harness;
    const std::string path = "InternetGatewayDevice.DeviceInfo.";
    harness.start(ReadRequest(path));
    ScriptedDevice device(harness.url());
    const std::string names = Reply("acs:GetNames",
                                    "<cwmp:GetParameterNamesResponse>"
                                    "</cwmp:GetParameterNamesResponse>");
    const std::string values = Reply("acs:GetValues",
                                     "<cwmp:GetParameterValuesResponse>"
                                     "</cwmp:GetParameterValuesResponse>");
    // The Inform arrives wrapped in CRLFs. The logged detail line shows kInform without them.
    device.post("\r\n" + kInform + "\r\n");
    device.post("");
    device.post(names);
    device.post(values);
    ASSERT_TRUE(harness.waitFinished());
    const std::string from = "\tReceiving Post message from: 127.0.0.1";
    const std::vector<std::string> expected = {
        "Waiting for CPE session request",
        "\tAdding URL http://*:" + std::to_string(harness.queue().port()) + "/acs/",
        "\tListening to requests",
        "Device: (no serial number) from 127.0.0.1, events 6 CONNECTION REQUEST",
        "Receiving CPE Inform message",
        from,
        "\t" + kInform,  // line breaks removed
        "Sending ACS Inform Response message",
        "\t" + cwmp::InformResponse("42"),
        "Receiving CPE Empty Post message",
        "\tReceiving empty Post message from: 127.0.0.1",
        "Sending ACS Get Parameter Names request",
        "\t" + cwmp::GetParameterNames(path),
        "Receiving CPE Get Parameter Names Response message",
        from,
        "\t" + names,
        "Sending ACS Get Parameter Values request",
        "\t" + cwmp::GetParameterValues(path),
        "Receiving CPE Get Parameter Values Response message",
        from,
        "\t" + values,
        "Sending ACS Close Session message",
        "\tSending ACS No Content message",
        "Session finished",
        "\tSession display information results",
    };
    // operationLogMessages gives the text without the time prefixes. operationLogLines below gives
    // the lines with them.
    EXPECT_EQ(harness.operationLogMessages(), expected);
    // Main lines: date and time, " - ", message; detail lines: TAB, time, blank, message.
    const std::regex mainLine(R"(^[0-9/]+ [0-9:]+ - \S.*$)");
    const std::regex detailLine(R"(^\t[0-9:]+ \S.*$)");
    for (const std::string& line : harness.operationLogLines()) {
        // The first character picks the pattern: a TAB means a detail line.
        EXPECT_TRUE(std::regex_match(line, line[0] == '\t' ? detailLine : mainLine)) << line;
    }
}

TEST(Listener, LoggedMessagesHideSecretsButTheWireDoesNot) {
    ListenerHarness harness;
    OperationRequest request;
    // An Upload whose Password element the run must send as it is but hide in the log.
    request.uploadRequest =
        "<cwmp:Upload><CommandKey>u1</CommandKey><URL>http://x/</URL>"
        "<Username>me</Username><Password>hunter2</Password></cwmp:Upload>";
    harness.start(request);
    ScriptedDevice device(harness.url());
    device.post(kInform);
    const WireReply upload = device.post("");
    // The device receives the password in clear text inside the Upload.
    EXPECT_NE(upload.body.find("<Password>hunter2</Password>"), std::string::npos);
    device.post(Reply("acs:Upload",
                      "<cwmp:UploadResponse><Status>0</Status>"
                      "</cwmp:UploadResponse>"));
    ASSERT_TRUE(harness.waitFinished());
    bool sawMasked = false;
    for (const std::string& line : harness.operationLogLines()) {
        // No log line may contain the password text.
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
        // At least one logged line must show the Password element with its content replaced by
        // asterisks.
        sawMasked = sawMasked || line.find("<Password>********</Password>") != std::string::npos;
    }
    EXPECT_TRUE(sawMasked);
}

}  // namespace
}  // namespace halyard::test
