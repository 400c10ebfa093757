// Each quirk switch of the simulator, as the ACS sees it on the wire.
#include <gtest/gtest.h>

#include <set>

#include "../support/Loopback.h"
#include "SimFixture.h"
#include "sim/SoapEnvelope.h"

namespace halyard::test {
namespace {

// A plain HTTP/1.1 GET on loopback; everything the server sent until it closed.
std::string RawGet(std::uint16_t port, const std::string& path) {
    // Connection: close makes the server end the connection after answering, so the read loop
    // stops at end of stream. SOCK_CLOEXEC keeps the socket out of any spawned child. Returns ""
    // if the socket cannot be made, configured or connected.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(port);
    timeval timeout{10, 0};  // a server that never closes fails the test instead of hanging it
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) ::close(fd);
        return {};
    }
    std::string request =
        "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    std::string answer;
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. A short send
    // leaves the answer empty.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        // Reads until the peer closes (0), an error occurs, or the 10 s receive timeout runs out
        // (-1).
        for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            answer.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return answer;
}

// TextOf matches this tag text exactly, attribute included, so the ID header is found only when
// written in this form.
const std::string kIdHeader = "cwmp:ID SOAP-ENV:mustUnderstand=\"1\"";

using SimQuirks = SimFixture;

TEST_F(SimQuirks, KeepAliveByDefaultOneConnectionPerSession) {
    // With no option set, the whole session uses one connection. Every post shares the first
    // post's client port and carries neither a Connection nor a Transfer-Encoding header.
    startSim();
    // Three posts: the Inform, the empty POST and the names reply.
    auto posts = runSession({GetNamesRequest("InternetGatewayDevice.Time.", "1")});
    ASSERT_EQ(posts.size(), 3u);
    for (const auto& post : posts) {
        EXPECT_EQ(post.clientPort, posts[0].clientPort);
        EXPECT_EQ(post.connection, "");
        EXPECT_EQ(post.transferEncoding, "");
    }
}

TEST_F(SimQuirks, NoKeepAliveOpensANewConnectionForEveryPost) {
    auto options = baseOptions();
    options.noKeepAlive = true;
    startSim(options);
    auto posts = runSession({GetNamesRequest("InternetGatewayDevice.Time.", "1")});
    ASSERT_EQ(posts.size(), 3u);
    // Three distinct client ports prove each post went on its own connection, and each post asks
    // for the connection to be closed.
    std::set<std::uint16_t> ports;
    for (const auto& post : posts) {
        ports.insert(post.clientPort);
        EXPECT_EQ(post.connection, "close");
    }
    EXPECT_EQ(ports.size(), posts.size());
}

TEST_F(SimQuirks, CwmpPrefixIsUsedForEveryCwmpElement) {
    auto options = baseOptions();
    options.cwmpPrefix = "tr69";
    startSim(options);
    auto posts = runSession({GetNamesRequest("InternetGatewayDevice.Time.", "1")});
    ASSERT_EQ(posts.size(), 3u);
    const std::string& inform = posts[0].body;
    // The prefix replaces cwmp everywhere: in the namespace binding, element names, the ID header
    // and arrayType values. No "cwmp:" may remain in either the Inform or the reply.
    EXPECT_NE(inform.find("xmlns:tr69=\"urn:dslforum-org:cwmp-1-0\""), std::string::npos);
    EXPECT_NE(inform.find("<tr69:Inform>"), std::string::npos);
    EXPECT_NE(inform.find("<tr69:ID SOAP-ENV:mustUnderstand=\"1\">"), std::string::npos);
    EXPECT_NE(inform.find("arrayType=\"tr69:EventStruct[1]\""), std::string::npos);
    EXPECT_EQ(inform.find("cwmp:"), std::string::npos);
    EXPECT_NE(posts[2].body.find("<tr69:GetParameterNamesResponse>"), std::string::npos);
    // The reply for Time. holds eight ParameterInfoStruct entries, and the count is written with
    // the new prefix too.
    EXPECT_NE(posts[2].body.find("tr69:ParameterInfoStruct[8]"), std::string::npos);
    EXPECT_EQ(posts[2].body.find("cwmp:"), std::string::npos);
}

TEST_F(SimQuirks, ChunkedBodiesSurviveAnAuthenticationRoundTrip) {
    // The ACS demands Basic credentials, so the chunked bodies must also get through the
    // authentication exchange intact.
    acs_.requireBasic("acs", "pw");
    auto options = baseOptions();
    options.chunked = true;
    options.acsUsername = "acs";
    options.acsPassword = "pw";
    startSim(options);
    auto posts = runSession({GetNamesRequest("InternetGatewayDevice.Time.", "1")});
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].transferEncoding, "chunked");
    EXPECT_NE(posts[0].body.find("<cwmp:Inform>"), std::string::npos);
    // A body ending with the envelope's closing tag and newline shows the chunks were joined in
    // full.
    EXPECT_TRUE(posts[0].body.ends_with("</SOAP-ENV:Envelope>\n"));
    EXPECT_EQ(posts[1].transferEncoding, "");  // the empty POST has nothing to chunk
    EXPECT_EQ(posts[2].transferEncoding, "chunked");
    // All eight names of the chunked reply arrived.
    EXPECT_EQ(AllTextsOf(posts[2].body, "Name").size(), 8u);
}

TEST_F(SimQuirks, FaultPathAnswers9005ForThatPathOnly) {
    auto options = baseOptions();
    const std::string path = "InternetGatewayDevice.Time.";
    // Two fault paths: the Time. object itself and one parameter under it.
    options.faultPaths = {path, "InternetGatewayDevice.Time.NTPServer1"};
    startSim(options);
    // Four requests: names and values for the faulted object, a set of the faulted parameter, and
    // names for an object not listed.
    auto posts = runSession({GetNamesRequest(path), GetValuesRequest(path),
                             SetRequest("InternetGatewayDevice.Time.NTPServer1", "xsd:string", "x"),
                             GetNamesRequest("InternetGatewayDevice.DeviceInfo.", "1")});
    ASSERT_EQ(posts.size(), 6u);
    EXPECT_EQ(AllTextsOf(posts[2].body, "FaultCode"), std::vector<std::string>{"9005"});
    EXPECT_EQ(AllTextsOf(posts[3].body, "FaultCode"), std::vector<std::string>{"9005"});
    // The set is answered with the outer 9003, holding 9005 for the faulted parameter.
    EXPECT_EQ(AllTextsOf(posts[4].body, "FaultCode"), (std::vector<std::string>{"9003", "9005"}));
    // DeviceInfo. is not listed, so it is answered normally.
    EXPECT_NE(posts[5].body.find("<cwmp:GetParameterNamesResponse>"), std::string::npos);
}

TEST_F(SimQuirks, SlowReplyWaitsBeforeEachPost) {
    auto options = baseOptions();
    options.slowReplyMs = 150;
    startSim(options);
    // The script is set and the session started by hand, so the clock starts before the first
    // post.
    acs_.script({GetNamesRequest("InternetGatewayDevice.Time.", "1")});
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(sim_->requestSession("6 CONNECTION REQUEST"));
    ASSERT_TRUE(sim_->waitForSessions(1, std::chrono::seconds(10)));
    auto posts = acs_.posts();
    ASSERT_EQ(posts.size(), 3u);
    // A lower bound only: the wait can make the device slower, never faster.
    EXPECT_GE(posts[0].arrived - started, std::chrono::milliseconds(150));
    for (std::size_t i = 1; i < posts.size(); ++i) {
        // Every gap between consecutive posts is at least the 150 ms, so the wait comes before
        // each post and not only the first.
        EXPECT_GE(posts[i].arrived - posts[i - 1].arrived, std::chrono::milliseconds(150));
    }
}

TEST_F(SimQuirks, WritableAsTextWritesTrueAndFalse) {
    struct Case {
        bool asText;
        std::string yes;
        std::string no;
    };
    // startSim is called again in each round, first with the default form and then with the text
    // form. The one ACS keeps every post across rounds, so the count is taken before the session.
    for (const Case& c : {Case{false, "1", "0"}, Case{true, "true", "false"}}) {
        auto options = baseOptions();
        options.writableAsText = c.asText;
        startSim(options);
        std::size_t before = acs_.posts().size();
        auto posts = runSession({GetNamesRequest("InternetGatewayDevice.Time.", "1")});
        ASSERT_EQ(posts.size(), before + 3);
        const std::string& reply = posts.back().body;
        auto names = AllTextsOf(reply, "Name");
        auto writable = AllTextsOf(reply, "Writable");
        ASSERT_EQ(names.size(), 8u);
        ASSERT_EQ(writable.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            const ModelEntry* entry = sim_->model().find(names[i]);
            ASSERT_NE(entry, nullptr) << names[i];
            // Each Writable must agree with the model entry's flag: 1/0 by default, true/false
            // with the option.
            EXPECT_EQ(writable[i], entry->writable ? c.yes : c.no) << names[i];
        }
        // Enable is writable and Status is not, so both spellings must appear at least once.
        EXPECT_NE(reply.find("<Name>InternetGatewayDevice.Time.Enable</Name><Writable>" + c.yes +
                             "</Writable>"),
                  std::string::npos);
        EXPECT_NE(reply.find("<Name>InternetGatewayDevice.Time.Status</Name><Writable>" + c.no +
                             "</Writable>"),
                  std::string::npos);
        // The simulator stops before the next round starts another.
        sim_->stop();
    }
}

TEST_F(SimQuirks, NoCwmpIdLeavesTheHeaderOutOfRepliesOnly) {
    auto options = baseOptions();
    options.noCwmpId = true;
    startSim(options);
    // Three replies of different kinds: a names response, a fault for an unknown name, and a
    // GetRPCMethods response.
    auto posts = runSession({GetNamesRequest("InternetGatewayDevice.Time.", "1"),
                             GetValuesRequest("InternetGatewayDevice.NoSuchThing"),
                             AcsEnvelope("acs:Methods", "<cwmp:GetRPCMethods/>")});
    ASSERT_EQ(posts.size(), 5u);
    // The device's own request keeps its ID.
    EXPECT_EQ(TextOf(posts[0].body, kIdHeader), "cpe-1");
    // Posts 2 to 4 are the device's replies. None may carry a SOAP Header or any ID element.
    for (std::size_t i = 2; i < posts.size(); ++i) {
        const std::string& reply = posts[i].body;
        EXPECT_EQ(reply.find("Header"), std::string::npos) << reply;
        EXPECT_EQ(reply.find(":ID"), std::string::npos) << reply;
        // The Body follows the Envelope's start tag directly.
        EXPECT_NE(reply.find("xmlns:cwmp=\"urn:dslforum-org:cwmp-1-0\">\n<SOAP-ENV:Body>"),
                  std::string::npos)
            << reply;
    }
    EXPECT_NE(posts[2].body.find("<cwmp:GetParameterNamesResponse>"), std::string::npos);
    // The fault for the unknown name still arrives without the header.
    EXPECT_EQ(TextOf(posts[3].body, "FaultCode"), "9005");
    EXPECT_NE(posts[4].body.find("<cwmp:GetRPCMethodsResponse>"), std::string::npos);
}

TEST_F(SimQuirks, CrStatusChoosesTheAnswerToAnAcceptedConnectionRequest) {
    struct Case {
        unsigned status;
        std::string statusLine;
        std::string body;
    };
    const std::vector<Case> cases = {
        {200, "HTTP/1.1 200 OK\r\n", "OK"},
        {204, "HTTP/1.1 204 No Content\r\n", ""},
    };
    for (const auto& c : cases) {
        // With crAuth None, the raw GET is accepted without credentials.
        auto options = baseOptions();
        options.crAuth = CrAuth::None;
        options.crStatus = c.status;
        startSim(options);
        std::size_t informsBefore = acs_.informs().size();
        // A raw request shows the exact status line and body, which a client library would hide.
        std::string answer = RawGet(sim_->connectionRequestPort(), "/");
        EXPECT_TRUE(answer.starts_with(c.statusLine)) << answer;
        std::size_t headersEnd = answer.find("\r\n\r\n");
        ASSERT_NE(headersEnd, std::string::npos) << answer;
        // Everything after the blank line ending the headers is the body: "OK" for 200, nothing
        // for 204.
        EXPECT_EQ(answer.substr(headersEnd + 4), c.body) << answer;
        // Whichever status is chosen, the accepted request still starts a session that reports 6
        // CONNECTION REQUEST.
        ASSERT_TRUE(acs_.waitFor([&] { return acs_.informs().size() == informsBefore + 1; }));
        EXPECT_EQ(AllTextsOf(acs_.informs().back().body, "EventCode"),
                  std::vector<std::string>{"6 CONNECTION REQUEST"});
        // That session is left to finish before the simulator is stopped for the next case.
        ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
        sim_->stop();
    }
}

TEST_F(SimQuirks, ValuesByNameOnlyRefusesPartialPathsButReadsManyFullNames) {
    // The same requests run with the option off and then on, each against a newly started
    // simulator.
    for (bool byNameOnly : {false, true}) {
        auto options = baseOptions();
        options.valuesByNameOnly = byNameOnly;
        startSim(options);
        // 100 parameters, asked for in the reverse of the model's order.
        std::vector<std::string> names;
        std::vector<std::string> structs;
        const auto& entries = sim_->model().entries();
        // Walks the entries from the end and skips objects to take the last 100 parameters, so the
        // request order is the reverse of the model order. Each expected struct uses
        // ReportedValue, XML-escaped, exactly as the reply must show it.
        for (auto it = entries.rbegin(); it != entries.rend() && names.size() < 100; ++it) {
            if (it->object) continue;
            names.push_back(it->name);
            std::string text = "<Name>" + it->name + "</Name><Value xsi:type=\"" + it->type + "\">";
            AppendXmlEscaped(text, ReportedValue(*it));
            structs.push_back(text + "</Value>");
        }
        ASSERT_EQ(names.size(), 100u);
        std::size_t before = acs_.posts().size();
        // The five requests give posts before+2 to before+6. They ask for all 100 names, the Time.
        // object path, the empty path, an unknown full name, and a full name mixed with an object
        // path.
        auto posts = runSession(
            {GetValuesByNamesRequest(names), GetValuesRequest("InternetGatewayDevice.Time."),
             GetValuesRequest(""), GetValuesRequest("InternetGatewayDevice.Time.NoSuchParameter"),
             GetValuesByNamesRequest(
                 {"InternetGatewayDevice.Time.Enable", "InternetGatewayDevice.DeviceInfo."})});
        ASSERT_EQ(posts.size(), before + 7);
        const std::string& many = posts[before + 2].body;
        // The 100 values come back in the requested order rather than the model's, and every
        // expected struct is present.
        EXPECT_NE(many.find("cwmp:ParameterValueStruct[100]"), std::string::npos);
        EXPECT_EQ(AllTextsOf(many, "Name"), names);
        for (const auto& text : structs) EXPECT_NE(many.find(text), std::string::npos) << text;
        // The three requests that contain a partial path are refused with 9005 "Invalid parameter
        // name" when the option is on, and answered normally when it is off.
        for (std::size_t partial : {before + 3, before + 4, before + 6}) {
            const std::string& reply = posts[partial].body;
            if (byNameOnly) {
                EXPECT_EQ(TextOf(reply, "FaultCode"), "9005") << reply;
                EXPECT_EQ(TextOf(reply, "FaultString"), "Invalid parameter name");
            } else {
                EXPECT_NE(reply.find("<cwmp:GetParameterValuesResponse>"), std::string::npos);
            }
        }
        // An unknown full name gets 9005 in both modes.
        EXPECT_EQ(TextOf(posts[before + 5].body, "FaultCode"), "9005");
        sim_->stop();
    }
}

TEST_F(SimQuirks, AskRpcMethodsSendsGetRpcMethodsBeforeTheEmptyPost) {
    struct Case {
        std::string answer;  // "" for the ACS's default GetRPCMethodsResponse
        unsigned status;
        std::string logLine;
    };
    // In the first case the ACS gives its default answer, and the offered methods must be logged.
    // In the second it returns CWMP fault 8000 with HTTP 500, and that fault must be logged.
    const std::vector<Case> cases = {
        {"", 200, "the ACS offers these RPC methods: Inform, TransferComplete, GetRPCMethods"},
        {"<SOAP-ENV:Fault><faultcode>Client</faultcode><faultstring>CWMP fault</faultstring>"
         "<detail><cwmp:Fault><FaultCode>8000</FaultCode><FaultString>Method not supported"
         "</FaultString></cwmp:Fault></detail></SOAP-ENV:Fault>",
         500, "the ACS answered GetRPCMethods with fault 8000 (Method not supported)"},
    };
    for (const auto& c : cases) {
        // Only the fault case replaces the ACS's answer.
        if (!c.answer.empty()) acs_.answerGetRpcMethods(c.answer, c.status);
        LogLines log;
        auto options = baseOptions();
        options.askRpcMethods = true;
        options.verbose = true;
        // verbose and the log sink collect the lines reporting what the ACS answered.
        options.logSink = log.sink();
        startSim(options);
        std::size_t before = acs_.posts().size();
        auto posts = runSession({GetNamesRequest("InternetGatewayDevice.Time.", "1")});
        // Four posts per session: Inform, GetRPCMethods, empty POST and the names reply.
        ASSERT_EQ(posts.size(), before + 4);
        EXPECT_NE(posts[before].body.find("<cwmp:Inform>"), std::string::npos);
        const std::string& ask = posts[before + 1].body;
        EXPECT_NE(ask.find("<SOAP-ENV:Body><cwmp:GetRPCMethods></cwmp:GetRPCMethods>"
                           "</SOAP-ENV:Body>"),
                  std::string::npos)
            << ask;
        // The device numbers the IDs of its own requests in order: the Inform is cpe-1 and
        // GetRPCMethods is cpe-2.
        EXPECT_EQ(TextOf(ask, kIdHeader), "cpe-2");
        EXPECT_EQ(TextOf(posts[before].body, kIdHeader), "cpe-1");
        EXPECT_EQ(posts[before + 1].contentType, "text/xml; charset=\"utf-8\"");
        // The empty POST still follows once the question has been answered.
        EXPECT_EQ(posts[before + 2].body, "");
        EXPECT_NE(posts[before + 3].body.find("<cwmp:GetParameterNamesResponse>"),
                  std::string::npos);
        sim_->stop();
        // The log is read after stop, once the session has ended.
        auto lines = log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.logLine), lines.end()) << c.logLine;
    }
}

TEST_F(SimQuirks, AskRpcMethodsEndsTheSessionOnAnAnswerItCannotRead) {
    // The ACS answers GetRPCMethods with an InformResponse, which the device cannot accept as the
    // reply to its question.
    acs_.answerGetRpcMethods(
        "<cwmp:InformResponse><MaxEnvelopes>1</MaxEnvelopes>"
        "</cwmp:InformResponse>");
    auto options = baseOptions();
    options.askRpcMethods = true;
    startSim(options);
    ASSERT_TRUE(sim_->requestSession("6 CONNECTION REQUEST"));
    ASSERT_TRUE(sim_->waitForSessions(1, std::chrono::seconds(10)));
    // The session ends with this error and never sends the empty POST, so the ACS sees only the
    // Inform and the GetRPCMethods.
    EXPECT_EQ(sim_->lastSessionError(), "expected GetRPCMethodsResponse, got HTTP status 200");
    EXPECT_EQ(acs_.posts().size(), 2u);
}

TEST_F(SimQuirks, FaultRpcRefusesThoseRpcsWithFault9002AndDoesNothing) {
    auto options = baseOptions();
    // Every RPC named here must be refused. GetRPCMethods is left out to show that methods not
    // named still work.
    options.faultRpcs = {"GetParameterNames",
                         "GetParameterValues",
                         "SetParameterValues",
                         "Download",
                         "Upload",
                         "Reboot",
                         "FactoryReset"};
    startSim(options);
    const std::string ssid = "InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.SSID";
    const std::vector<std::string> requests = {
        GetNamesRequest("InternetGatewayDevice.Time.", "1"),
        GetValuesRequest("InternetGatewayDevice.Time.Enable"),
        SetRequest(ssid, "xsd:string", "changed"),
        AcsEnvelope("acs:Download",
                    "<cwmp:Download><CommandKey>d</CommandKey><FileType>1 Firmware Upgrade Image"
                    "</FileType><URL>" +
                        acs_.url("/fw.bin") + "</URL></cwmp:Download>"),
        AcsEnvelope("acs:Upload",
                    "<cwmp:Upload><CommandKey>u</CommandKey><FileType>2 Vendor Log File"
                    "</FileType><URL>" +
                        acs_.url("/log") + "</URL></cwmp:Upload>"),
        AcsEnvelope("acs:Reboot", "<cwmp:Reboot><CommandKey>r</CommandKey></cwmp:Reboot>"),
        AcsEnvelope("acs:FactoryReset", "<cwmp:FactoryReset/>"),
    };
    // GetRPCMethods is appended to the script only, so the loop below checks just the refused
    // requests.
    auto script = requests;
    script.push_back(AcsEnvelope("acs:Methods", "<cwmp:GetRPCMethods/>"));
    auto posts = runSession(script);
    // Two posts for the Inform and the empty POST, then one reply per scripted request.
    ASSERT_EQ(posts.size(), 2 + script.size());
    // The exact fault body expected: SOAP faultcode Server with CWMP fault 9002 "Internal error".
    const std::string fault =
        "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>Server</faultcode><faultstring>CWMP fault"
        "</faultstring><detail><cwmp:Fault><FaultCode>9002</FaultCode><FaultString>Internal "
        "error</FaultString></cwmp:Fault></detail></SOAP-ENV:Fault></SOAP-ENV:Body>";
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const std::string& reply = posts[2 + i].body;
        EXPECT_NE(reply.find(fault), std::string::npos) << requests[i] << "\n" << reply;
        // Each fault still carries the ID of the request it answers.
        EXPECT_EQ(TextOf(reply, kIdHeader), TextOf(requests[i], kIdHeader));
    }
    // A method not named is answered as always.
    EXPECT_NE(posts.back().body.find("<cwmp:GetRPCMethodsResponse>"), std::string::npos);
    // Nothing was done: no reboot or transfer session follows, nothing changed.
    ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
    // A single finished session shows that no reboot, reset or transfer opened a session of its
    // own.
    EXPECT_EQ(sim_->sessionsFinished(), 1u);
    // The SSID keeps its initial value, so the set was not applied.
    EXPECT_EQ(sim_->parameterValue(ssid), "Corvane-3456");
    // Nothing was uploaded to /log.
    EXPECT_EQ(acs_.uploaded("/log"), "");
}

TEST_F(SimQuirks, CwmpNamespaceAndPrefixCombine) {
    struct Case {
        std::string prefix;
        std::string version;
    };
    // The cases pair the default prefix with the default and a later version, and a custom prefix
    // with another version.
    const std::vector<Case> cases = {{"cwmp", "1-0"}, {"ns", "1-2"}, {"cwmp", "1-4"}};
    for (const auto& c : cases) {
        auto options = baseOptions();
        options.cwmpPrefix = c.prefix;
        options.cwmpNamespace = c.version;
        startSim(options);
        std::size_t before = acs_.posts().size();
        auto posts = runSession({GetNamesRequest("InternetGatewayDevice.Time.", "1"),
                                 GetValuesRequest("InternetGatewayDevice.Nothing")});
        ASSERT_EQ(posts.size(), before + 4);
        const std::string binding =
            "xmlns:" + c.prefix + "=\"urn:dslforum-org:cwmp-" + c.version + "\"";
        // The Inform, the names reply and the fault reply must each bind the prefix to the chosen
        // version. find equal to rfind means the namespace URI appears just once in each.
        for (std::size_t i : {before, before + 2, before + 3}) {
            const std::string& body = posts[i].body;
            EXPECT_NE(body.find(binding), std::string::npos) << body;
            EXPECT_EQ(body.find("urn:dslforum-org:cwmp-"), body.rfind("urn:dslforum-org:cwmp-"))
                << "one CWMP namespace only";
        }
        EXPECT_NE(posts[before].body.find("<" + c.prefix + ":Inform>"), std::string::npos);
        EXPECT_NE(posts[before + 2].body.find("<" + c.prefix + ":GetParameterNamesResponse>"),
                  std::string::npos);
        // The CWMP fault detail uses the chosen prefix as well.
        EXPECT_NE(posts[before + 3].body.find("<" + c.prefix + ":Fault>"), std::string::npos);
        sim_->stop();
    }
}

TEST_F(SimQuirks, TransferCompleteDelayReportsInALaterSessionOfItsOwn) {
    // The ACS serves the file the Download fetches, and lastDownload later shows what the device
    // received.
    acs_.serveFile("/files/fw.bin", "firmware");
    auto options = baseOptions();
    // The TransferComplete is held back for two seconds after the transfer.
    options.transferCompleteDelaySeconds = 2;
    startSim(options);
    auto posts = runSession({AcsEnvelope(
        "acs:Download",
        "<cwmp:Download><CommandKey>dl-5</CommandKey><FileType>1 Firmware Upgrade Image"
        "</FileType><URL>" +
            acs_.url("/files/fw.bin") + "</URL><DelaySeconds>0</DelaySeconds></cwmp:Download>")});
    ASSERT_EQ(posts.size(), 3u);
    // DownloadResponse Status 1 means the transfer has not completed yet, so its result must come
    // in a later session.
    EXPECT_EQ(TextOf(posts[2].body, "Status"), "1");
    // The arrival of that reply is the starting point for measuring the two-second delay.
    auto firstEnded = posts[2].arrived;

    // A session in between does not carry the TransferComplete yet.
    ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(sim_->lastDownload(), "firmware");
    // An empty script still runs a session. runSession returns every post so far, so this session
    // is posts 3 and 4 and reports only the connection request.
    posts = runSession({});
    ASSERT_EQ(posts.size(), 5u);
    EXPECT_EQ(AllTextsOf(posts[3].body, "EventCode"),
              std::vector<std::string>{"6 CONNECTION REQUEST"});
    EXPECT_EQ(posts[4].body, "");

    // The third session, opened by the delayed report itself, brings posts 5 to 7.
    ASSERT_TRUE(sim_->waitForSessions(3, std::chrono::seconds(10)));
    posts = acs_.posts();
    ASSERT_EQ(posts.size(), 8u);
    EXPECT_EQ(AllTextsOf(posts[5].body, "EventCode"),
              (std::vector<std::string>{"7 TRANSFER COMPLETE", "M Download"}));
    // 7 TRANSFER COMPLETE carries an empty CommandKey, and M Download carries the Download's dl-5.
    EXPECT_EQ(AllTextsOf(posts[5].body, "CommandKey"), (std::vector<std::string>{"", "dl-5"}));
    // A lower bound only: the device may be late, never early.
    EXPECT_GE(posts[5].arrived - firstEnded, std::chrono::seconds(2));
    EXPECT_NE(posts[6].body.find("<cwmp:TransferComplete>"), std::string::npos);
    EXPECT_EQ(TextOf(posts[6].body, "CommandKey"), "dl-5");
    // FaultCode 0 marks the transfer as successful, and an empty POST closes the session.
    EXPECT_EQ(TextOf(posts[6].body, "FaultCode"), "0");
    EXPECT_EQ(posts[7].body, "");
}

}  // namespace
}  // namespace halyard::test
