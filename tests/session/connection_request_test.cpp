#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <deque>
#include <fstream>
#include <future>
#include <sstream>

#include "../support/LoopbackHttpServer.h"
#include "../support/RawHttpRecorder.h"
#include "../support/TempFolder.h"
#include "cwmp/SecretMask.h"
#include "session/ConnectionRequester.h"
#include "session/ConnectionTarget.h"
#include "store/SettingsRegistry.h"

extern char** environ;

namespace halyard {
namespace {

using test::LoopbackHttpServer;
using test::SeenRequest;
using test::TempFolder;
using test::WaitFor;
using Lines = std::vector<std::string>;

// Stands in for the wait dialog: records what the operator would see and
// answers credential prompts from a queue (nothing queued = cancel).
class RecordingObserver : public SessionObserver {
  public:
    void setStatusLine(const std::string& text) override { record(statusLines_, text); }
    void closeWaitDialog() override { record(closes_, "close"); }
    void showMessage(const std::string& text) override { record(messages_, text); }
    std::optional<Credentials> askCredentials(const std::string& message) override {
        std::lock_guard lock(mutex_);
        prompts_.push_back(message);
        if (answers_.empty()) return std::nullopt;
        auto answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    void answer(std::optional<Credentials> credentials) {
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(credentials));
    }
    Lines messages() const { return copy(messages_); }
    Lines prompts() const { return copy(prompts_); }
    std::size_t closes() const { return copy(closes_).size(); }

  private:
    void record(Lines& into, const std::string& text) {
        std::lock_guard lock(mutex_);
        into.push_back(text);
    }
    Lines copy(const Lines& from) const {
        std::lock_guard lock(mutex_);
        return from;
    }
    mutable std::mutex mutex_;
    Lines statusLines_, closes_, messages_, prompts_;
    std::deque<std::optional<Credentials>> answers_;
};

const std::string kInsecureWarning =
    " requires a username and password.\r\n\r\nWarning: This server is requesting that your "
    "username and password be sent in an insecure manner (basic authentication without a "
    "secure connection).";

// The system's proxy settings apply when the profile names none; these
// tests talk to loopback servers directly.
void ClearProxyEnvironment() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        ::unsetenv(name);
    }
}

class ConnectionRequestTest : public ::testing::Test {
  protected:
    void SetUp() override { ClearProxyEnvironment(); }

    ConnectionRequestSettings settingsFor(const LoopbackHttpServer& server) const {
        ConnectionRequestSettings settings;
        settings.cpeAddress = "127.0.0.1";
        settings.cpePort = std::to_string(server.port());
        settings.cpePath = "/cr";
        return settings;
    }

    bool run(const ConnectionRequestSettings& settings) {
        ConnectionRequester request(settings, link_, logs_);
        const bool accepted = request.run([this] { ++handOvers_; });
        lastStatus_ = request.lastStatus();
        return accepted;
    }

    // The connection log's messages, without their time stamps.
    Lines logLines() const {
        std::istringstream in(test::ReadFileBytes(logs_.connectionLogPath()));
        Lines lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const auto separator = line.find(" - ");
            lines.push_back(separator == std::string::npos ? line : line.substr(separator + 3));
        }
        return lines;
    }

    Lines failureLines(const ConnectionRequestSettings& settings, int attempts,
                       const std::string& text) const {
        Lines lines{"Connecting to http://127.0.0.1:" + settings.cpePort + "/cr",
                    "Openning request"};
        for (int i = 0; i < attempts; ++i) {
            lines.push_back("Sending connection request");
            lines.push_back("Waiting for connection response");
        }
        lines.push_back("Connection failed, " + text + ".");
        return lines;
    }

    // A first attempt answered 401, one credentials prompt, a second attempt,
    // then `ending`.
    Lines promptedLines(const ConnectionRequestSettings& settings, const Lines& ending) const {
        Lines lines{"Connecting to http://127.0.0.1:" + settings.cpePort + "/cr",
                    "Openning request",
                    "Sending connection request",
                    "Waiting for connection response",
                    "Unauthorized server response (401)",
                    "Requesting server credentials from user",
                    "Setting user credentials to server",
                    "Sending connection request",
                    "Waiting for connection response"};
        lines.insert(lines.end(), ending.begin(), ending.end());
        return lines;
    }

    TempFolder folder_;
    SessionLogs logs_{folder_.path()};
    std::shared_ptr<RecordingObserver> observer_ = std::make_shared<RecordingObserver>();
    ObserverLink link_{observer_};
    int handOvers_ = 0;
    int lastStatus_ = -1;
};

MHD_Result DigestGateway(MHD_Connection* c, const SeenRequest&) {
    return LoopbackHttpServer::DemandDigest(c, "cpe@gateway", "acs", "s3cret");
}

const std::string kBasicNote =
    "The device asked for Basic authentication: the password went unencrypted.";

MHD_Result BasicGateway(MHD_Connection* c, const SeenRequest&) {
    return LoopbackHttpServer::DemandBasic(c, "gateway", "acs", "s3cret");
}

TEST_F(ConnectionRequestTest, ProfileCredentialsPassDigestOnTheFirstAttempt) {
    LoopbackHttpServer gateway(DigestGateway);
    auto settings = settingsFor(gateway);
    settings.cpeUsername = "acs";
    settings.cpePassword = "s3cret";

    EXPECT_TRUE(run(settings));
    EXPECT_EQ(handOvers_, 1);
    EXPECT_EQ(lastStatus_, 200);
    EXPECT_EQ(logLines(), (Lines{"Connecting to http://127.0.0.1:" + settings.cpePort + "/cr",
                                 "Openning request", "Setting connection credentials",
                                 "Sending connection request", "Waiting for connection response",
                                 "Successful response (200)", "Connection established."}));
    EXPECT_TRUE(observer_->prompts().empty());
    EXPECT_TRUE(observer_->messages().empty());
    EXPECT_EQ(observer_->closes(), 0u);
    const auto seen = gateway.requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().authorization.rfind("Digest ", 0), 0u) << seen.back().authorization;
}

// The log says when the password went in Basic form; Digest (above) says nothing.
TEST_F(ConnectionRequestTest, ProfileCredentialsInBasicFormAreNoted) {
    LoopbackHttpServer gateway(BasicGateway);
    auto settings = settingsFor(gateway);
    settings.cpeUsername = "acs";
    settings.cpePassword = "s3cret";

    EXPECT_TRUE(run(settings));
    EXPECT_EQ(logLines(),
              (Lines{"Connecting to http://127.0.0.1:" + settings.cpePort + "/cr",
                     "Openning request", "Setting connection credentials",
                     "Sending connection request", "Waiting for connection response", kBasicNote,
                     "Successful response (200)", "Connection established."}));
}

// After a Digest challenge the prompt does not warn of basic authentication,
// which would not be used; after a Basic one it does (below).
TEST_F(ConnectionRequestTest, UnauthorizedThenAcceptedAfterOnePrompt) {
    LoopbackHttpServer gateway(DigestGateway);
    const auto settings = settingsFor(gateway);
    observer_->answer(Credentials{"acs", "s3cret"});

    EXPECT_TRUE(run(settings));
    EXPECT_EQ(handOvers_, 1);
    EXPECT_EQ(logLines(),
              promptedLines(settings, {"Successful response (200)", "Connection established."}));
    EXPECT_EQ(observer_->prompts(),
              Lines{"The server 127.0.0.1 at cpe@gateway requires a username and password."});
    // Every attempt, on the reused handle too, is the same HTTP/1.1 GET.
    for (const SeenRequest& seen : gateway.requests()) {
        EXPECT_EQ(seen.method, "GET");
        EXPECT_EQ(seen.version, "HTTP/1.1");
        EXPECT_EQ(seen.url, "/cr");
    }
}

TEST_F(ConnectionRequestTest, RefusedCredentialsEndAfterOnePrompt) {
    LoopbackHttpServer gateway(BasicGateway);
    const auto settings = settingsFor(gateway);
    observer_->answer(Credentials{"acs", "wrong"});
    observer_->answer(Credentials{"acs", "s3cret"});  // must never be asked for

    EXPECT_FALSE(run(settings));
    EXPECT_EQ(handOvers_, 0);
    EXPECT_EQ(observer_->prompts(), Lines{"The server 127.0.0.1 at gateway" + kInsecureWarning});
    EXPECT_EQ(observer_->closes(), 1u);
    EXPECT_EQ(observer_->messages(), Lines{"Error: Unauthorized (401)"});
    EXPECT_EQ(logLines(),
              promptedLines(settings, {kBasicNote, "Connection failed, Unauthorized (401)."}));
}

TEST_F(ConnectionRequestTest, CancelledPromptSendsOnceMoreWithoutCredentials) {
    LoopbackHttpServer gateway(BasicGateway);
    const auto settings = settingsFor(gateway);
    observer_->answer(std::nullopt);

    EXPECT_FALSE(run(settings));
    EXPECT_EQ(observer_->prompts().size(), 1u);
    EXPECT_EQ(observer_->messages(), Lines{"Error: Unauthorized (401)"});
    const auto seen = gateway.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].authorization, "");
    EXPECT_EQ(logLines(), promptedLines(settings, {"Connection failed, Unauthorized (401)."}));
}

// A device may accept with 204 No Content as well as with 200.
TEST_F(ConnectionRequestTest, AcceptedWith200Or204) {
    for (const unsigned status : {200u, 204u}) {
        SCOPED_TRACE(status);
        logs_.deleteConnectionLog();
        LoopbackHttpServer gateway([&](MHD_Connection* connection, const SeenRequest&) {
            return LoopbackHttpServer::Reply(connection, status, "");
        });
        const auto settings = settingsFor(gateway);
        int handOvers = 0;
        ConnectionRequester request(settings, link_, logs_);
        EXPECT_TRUE(request.run([&] { ++handOvers; }));
        EXPECT_EQ(handOvers, 1);
        EXPECT_EQ(gateway.requestCount(), 1u);
        EXPECT_EQ(logLines(), (Lines{"Connecting to http://127.0.0.1:" + settings.cpePort + "/cr",
                                     "Openning request", "Sending connection request",
                                     "Waiting for connection response",
                                     "Successful response (" + std::to_string(status) + ")",
                                     "Connection established."}));
    }
    EXPECT_TRUE(observer_->messages().empty());
}

TEST_F(ConnectionRequestTest, SameStatusTwiceEndsWithItsText) {
    const struct {
        unsigned status;
        const char* text;
    } cases[] = {
        {404, "Not Found (404)"},
        {503, "Service Unavailable (503)"},
        {299, ""},  // unknown to the table: "Error: " alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        logs_.deleteConnectionLog();
        auto observer = std::make_shared<RecordingObserver>();
        ObserverLink link(observer);
        LoopbackHttpServer gateway([&](MHD_Connection* connection, const SeenRequest&) {
            return LoopbackHttpServer::Reply(connection, c.status, "body to drain");
        });
        const auto settings = settingsFor(gateway);
        ConnectionRequester request(settings, link, logs_);
        EXPECT_FALSE(request.run([] { ADD_FAILURE() << "handed over"; }));
        EXPECT_EQ(request.lastStatus(), static_cast<int>(c.status));
        EXPECT_EQ(gateway.requestCount(), 2u);
        EXPECT_EQ(observer->closes(), 1u);
        EXPECT_EQ(observer->messages(), Lines{std::string("Error: ") + c.text});
        EXPECT_EQ(logLines(), failureLines(settings, 2, c.text));
    }
}

// A device that answers statuses in turn must not keep the requests, the
// prompts and the log lines going for ever: a status seen before ends the
// attempts as the same status twice in a row does.
TEST_F(ConnectionRequestTest, StatusesInTurnEndAtTheFirstRepeat) {
    const struct {
        unsigned first, second;
        std::size_t prompts;
        const char* text;
    } cases[] = {
        {500, 503, 0, "Internal Server Error (500)"},
        {401, 407, 2, "Unauthorized (401)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        logs_.deleteConnectionLog();
        auto observer = std::make_shared<RecordingObserver>();
        ObserverLink link(observer);
        std::atomic<int> answered{0};
        LoopbackHttpServer gateway([&](MHD_Connection* connection, const SeenRequest&) {
            return LoopbackHttpServer::Reply(connection, answered++ % 2 ? c.second : c.first);
        });
        ConnectionRequester request(settingsFor(gateway), link, logs_);
        EXPECT_FALSE(request.run([] { ADD_FAILURE() << "handed over"; }));
        EXPECT_EQ(gateway.requestCount(), 3u);
        EXPECT_EQ(request.lastStatus(), static_cast<int>(c.first));
        EXPECT_EQ(observer->prompts().size(), c.prompts);
        EXPECT_EQ(observer->messages(), Lines{std::string("Error: ") + c.text});
        const Lines lines = logLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), std::string("Connection failed, ") + c.text + ".");
    }
}

// Stop pressed before the request even began: nothing is sent or logged.
TEST_F(ConnectionRequestTest, StopBeforeTheFirstStepSendsAndLogsNothing) {
    LoopbackHttpServer gateway([](MHD_Connection* connection, const SeenRequest&) {
        return LoopbackHttpServer::Reply(connection, 200);
    });
    ConnectionRequester request(settingsFor(gateway), link_, logs_);
    link_.clear();
    request.abort();
    EXPECT_FALSE(request.run([] { ADD_FAILURE() << "handed over"; }));
    EXPECT_EQ(gateway.requestCount(), 0u);
    EXPECT_TRUE(logLines().empty());
    EXPECT_TRUE(observer_->messages().empty());
}

// The request as the device receives it: the agent name and no accept types.
TEST_F(ConnectionRequestTest, RequestBytesCarryNoAcceptHeader) {
    test::RawHttpRecorder gateway({"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"});
    ConnectionRequestSettings settings;
    settings.cpeAddress = "127.0.0.1";
    settings.cpePort = std::to_string(gateway.port());
    settings.cpePath = "/cr";

    EXPECT_TRUE(run(settings));
    EXPECT_EQ(gateway.requests(), Lines{"GET /cr HTTP/1.1\r\nHost: 127.0.0.1:" + settings.cpePort +
                                        "\r\nUser-Agent: Halyard\r\n\r\n"});
}

// A password written into the proxy URL is used but never logged.
TEST_F(ConnectionRequestTest, ProxyPasswordIsUsedButNotLogged) {
    test::RawHttpRecorder proxy(
        {"HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
         "realm=\"p\"\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"});
    const std::string proxyAt = "@127.0.0.1:" + std::to_string(proxy.port());
    ConnectionRequestSettings settings{
        "7547", "/cr", "http://opuser:s3cret" + proxyAt, "127.0.0.1", "", "", ""};

    EXPECT_TRUE(run(settings));
    ASSERT_FALSE(proxy.requests().empty());
    EXPECT_NE(proxy.requests().back().find(
                  "\r\nProxy-Authorization: Basic b3B1c2VyOnMzY3JldA==\r\n"),  // opuser:s3cret
              std::string::npos);
    EXPECT_EQ(logLines(), (Lines{"Connecting to http://127.0.0.1:7547/cr",
                                 "Openning request using proxy http://opuser:********" + proxyAt,
                                 "Sending connection request", "Waiting for connection response",
                                 "Successful response (200)", "Connection established."}));
}

// So is one written into the CPE address (such an address is never requested).
TEST_F(ConnectionRequestTest, AddressPasswordIsNotLogged) {
    const struct {
        const char* address;
        const char* logged;
    } cases[] = {
        {"admin:pw@192.0.2.1", "http://admin:********@192.0.2.1:7547/cr"},
        {"http://admin:pw@192.0.2.1/base", "http://admin:********@192.0.2.1:7547/base/cr"},
        {"admin:p@ss:pw@192.0.2.1", "http://admin:********@192.0.2.1:7547/cr"},
        {"admin:pw@fe80::1", "http://admin:********@[fe80::1]:7547/cr"},
        {"admin@192.0.2.1", "http://admin@192.0.2.1:7547/cr"},
        {"admin:@192.0.2.1", "http://admin:@192.0.2.1:7547/cr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        logs_.deleteConnectionLog();
        EXPECT_FALSE(run({"7547", "/cr", "", c.address, "", "", ""}));
        EXPECT_EQ(logLines().front(), std::string("Connecting to ") + c.logged);
        EXPECT_EQ(test::ReadFileBytes(logs_.connectionLogPath()).find("pw"), std::string::npos);
    }
}

TEST_F(ConnectionRequestTest, NoAnswerEndsWithNoReply) {
    ConnectionRequestSettings settings;
    settings.cpeAddress = "127.0.0.1";
    settings.cpePort = std::to_string(test::FreeLoopbackPort());
    settings.cpePath = "/cr";

    EXPECT_FALSE(run(settings));
    EXPECT_EQ(lastStatus_, 0);
    EXPECT_EQ(observer_->messages(), Lines{"Error: No Reply From CPE"});
    EXPECT_EQ(logLines(), (Lines{"Connecting to http://127.0.0.1:" + settings.cpePort + "/cr",
                                 "Openning request", "Sending connection request",
                                 "Connection failed, No Reply From CPE."}));
}

// What libcurl reported comes up as a kind with the address, so a front end
// can tell a refusal from other failures; the message stays the same.
TEST_F(ConnectionRequestTest, FailureKindAndAddressFollowWhatCameBack) {
    struct KindObserver : SessionObserver {
        std::vector<std::string> calls;
        void setStatusLine(const std::string&) override {}
        void closeWaitDialog() override {}
        void showMessage(const std::string& text) override { calls.push_back("message " + text); }
        void connectionFailed(ConnectionProblem problem, const std::string& address,
                              const std::string& message) override {
            calls.push_back("failed " + std::to_string(static_cast<int>(problem)) + " " + address +
                            " " + message);
        }
        std::optional<Credentials> askCredentials(const std::string&) override {
            return std::nullopt;
        }
    };
    LoopbackHttpServer missing([](MHD_Connection* connection, const SeenRequest&) {
        return LoopbackHttpServer::Reply(connection, 404);
    });
    LoopbackHttpServer accepting([](MHD_Connection* connection, const SeenRequest&) {
        return LoopbackHttpServer::Reply(connection, 204);
    });
    const std::string refusedPort = std::to_string(test::FreeLoopbackPort());
    const std::string missingPort = std::to_string(missing.port());
    const std::string acceptingPort = std::to_string(accepting.port());
    const struct {
        std::string port;
        std::string proxy;
        bool accepted;
        ConnectionProblem problem;
        std::vector<std::string> calls;
    } cases[] = {
        {refusedPort,
         "",
         false,
         ConnectionProblem::Refused,
         {"failed 1 127.0.0.1:" + refusedPort + " Error: No Reply From CPE"}},
        // A proxy's failure is not the device's: told as before.
        {refusedPort,
         "http://127.0.0.1:" + refusedPort,
         false,
         ConnectionProblem::None,
         {"message Error: No Reply From CPE"}},
        {missingPort, "", false, ConnectionProblem::None, {"message Error: Not Found (404)"}},
        {acceptingPort, "", true, ConnectionProblem::None, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port + " " + c.proxy);
        auto observer = std::make_shared<KindObserver>();
        ObserverLink link(observer);
        ConnectionRequestSettings settings;
        settings.cpeAddress = "127.0.0.1";
        settings.cpePort = c.port;
        settings.cpePath = "/cr";
        settings.cpeProxy = c.proxy;
        ConnectionRequester request(settings, link, logs_);
        EXPECT_EQ(request.run([] {}), c.accepted);
        EXPECT_EQ(request.problem(), c.problem);
        EXPECT_EQ(request.address(), "127.0.0.1:" + c.port);
        EXPECT_EQ(observer->calls, c.calls);
    }
}

TEST(HostAndPort, LeavesOutUserInfoAndBracketsIpv6) {
    const struct {
        std::string address;
        std::string port;
        std::string shown;
    } cases[] = {
        {"192.0.2.1", "7547", "192.0.2.1:7547"},
        {"admin:pw@192.0.2.1", "7547", "192.0.2.1:7547"},
        {"http://admin:p@ss:pw@gw.example/base", "30005", "gw.example:30005"},
        {"fe80::1", "7547", "[fe80::1]:7547"},
        {"admin:pw@fe80::1", "7547", "[fe80::1]:7547"},
        {"192.0.2.1", "", "192.0.2.1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HostAndPort(SplitCpeAddress(c.address, ""), c.port), c.shown) << c.address;
    }
}

TEST_F(ConnectionRequestTest, AddressFormsGiveHostAndRequestPath) {
    LoopbackHttpServer gateway([](MHD_Connection* connection, const SeenRequest&) {
        return LoopbackHttpServer::Reply(connection, 200);
    });
    const std::string port = std::to_string(gateway.port());
    const struct {
        const char* address;
        const char* path;
        std::string logged;
        const char* onTheWire;
    } cases[] = {
        {"http://127.0.0.1", "/cr", "http://127.0.0.1:" + port + "/cr", "/cr"},
        {"127.0.0.1", "", "http://127.0.0.1:" + port, "/"},
        {"HTTP://127.0.0.1/base", "/cr", "http://127.0.0.1:" + port + "/base/cr", "/base/cr"},
        {"localhost", "/a b", "http://localhost:" + port + "/a b", "/a b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        logs_.deleteConnectionLog();
        const std::size_t before = gateway.requestCount();
        ConnectionRequestSettings settings{port, c.path, "", c.address, "", "", ""};
        EXPECT_TRUE(run(settings));
        ASSERT_EQ(gateway.requestCount(), before + 1);
        EXPECT_EQ(gateway.requests().back().url, c.onTheWire);
        EXPECT_EQ(logLines().front(), "Connecting to " + c.logged);
    }
}

TEST_F(ConnectionRequestTest, UnsafeAddressesAndPathsNeverReachTheWire) {
    LoopbackHttpServer gateway([](MHD_Connection* connection, const SeenRequest&) {
        return LoopbackHttpServer::Reply(connection, 200);
    });
    const std::string port = std::to_string(gateway.port());

    // A path cannot add header lines to the request.
    ConnectionRequestSettings injected{port, "/cr\r\nX-Injected: yes", "", "127.0.0.1", "", "", ""};
    EXPECT_TRUE(run(injected));
    ASSERT_EQ(gateway.requestCount(), 1u);
    EXPECT_EQ(gateway.requests()[0].injected, "");

    // Neither can a host add credentials or another host, nor can a port be out of range.
    for (const char* address : {"evil@127.0.0.1", "127.0.0.1:80", "127.0.0.1?x", "bad host"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(run({port, "/cr", "", address, "", "", ""}));
        EXPECT_EQ(lastStatus_, 0);
    }
    EXPECT_FALSE(run({"70000", "/cr", "", "127.0.0.1", "", "", ""}));
    EXPECT_EQ(gateway.requestCount(), 1u);
}

TEST_F(ConnectionRequestTest, EmptyAddressAsksTheAddressServiceOnceFirst) {
    LoopbackHttpServer service([](MHD_Connection* connection, const SeenRequest&) {
        return LoopbackHttpServer::Reply(connection, 200, " 127.0.0.1\r\n");
    });
    LoopbackHttpServer gateway([](MHD_Connection* connection, const SeenRequest&) {
        return LoopbackHttpServer::Reply(connection, 200);
    });
    auto settings = settingsFor(gateway);
    settings.cpeAddress.clear();
    settings.publicAddressUrl = "http://127.0.0.1:" + std::to_string(service.port()) + "/";

    EXPECT_TRUE(run(settings));
    ASSERT_EQ(service.requestCount(), 1u);
    ASSERT_EQ(gateway.requestCount(), 1u);
    EXPECT_LT(service.requests()[0].sequence, gateway.requests()[0].sequence);
    EXPECT_EQ(service.requests()[0].version, "HTTP/1.0");
    const Lines lines = logLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "Asking " + settings.publicAddressUrl + " for this computer's public address");
    EXPECT_EQ(lines[1], "Connecting to http://127.0.0.1:" + settings.cpePort + "/cr");
}

// A lookup that gives no address is told as such: nothing was sent to the
// device, so "No Reply From CPE" would mislead.
TEST_F(ConnectionRequestTest, UnusableAddressAnswerIsToldAsSuch) {
    LoopbackHttpServer service([](MHD_Connection* connection, const SeenRequest&) {
        return LoopbackHttpServer::Reply(connection, 200, "<html>your address</html>");
    });
    ConnectionRequestSettings settings;
    settings.cpePort = "7547";
    settings.cpePath = "/cr";
    settings.publicAddressUrl = "http://127.0.0.1:" + std::to_string(service.port()) + "/";
    const std::string failure = "Could not learn this computer's public address from " +
                                settings.publicAddressUrl + ": its answer is not an address";

    EXPECT_FALSE(run(settings));
    EXPECT_EQ(service.requestCount(), 1u);
    EXPECT_EQ(observer_->messages(), Lines{"Error: " + failure});
    EXPECT_EQ(logLines(),
              (Lines{"Asking " + settings.publicAddressUrl + " for this computer's public address",
                     "Connection failed, " + failure + "."}));
}

TEST(PublicAddressLookupTest, OnlyAnAddressCounts) {
    ClearProxyEnvironment();
    const struct {
        const char* what;
        unsigned status;
        std::string body;
        const char* expected;
    } cases[] = {
        {"IPv4 with line end", 200, "203.0.113.7\n", "203.0.113.7"},
        {"IPv6 with blanks", 200, "  2001:db8::1 \r\n", "2001:db8::1"},
        {"stops at NUL", 200, std::string("198.51.100.2\0junk", 17), "198.51.100.2"},
        {"HTML page", 200, "<html>203.0.113.7</html>", ""},
        {"address with a tail", 200, "203.0.113.7.5", ""},
        {"empty", 200, "", ""},
        {"beyond 32 bytes", 200, std::string(30, ' ') + "203.0.113.7", ""},
        {"error page", 404, "203.0.113.7", ""},
        {"text", 200, "hello", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer service([&](MHD_Connection* connection, const SeenRequest&) {
            return LoopbackHttpServer::Reply(connection, c.status, c.body);
        });
        EXPECT_EQ(LookUpPublicAddress("http://127.0.0.1:" + std::to_string(service.port()) + "/"),
                  c.expected);
        EXPECT_EQ(service.requestCount(), 1u);
    }
    EXPECT_EQ(LookUpPublicAddress("file:///etc/hostname"), "");
    EXPECT_EQ(LookUpPublicAddress("http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort())),
              "");
}

TEST(PublicAddressLookupTest, ServiceUrlComesFromTheStoreOrTheDefault) {
    TempFolder folder;
    SettingsRegistry registry(folder.path() / "s.sqlite");
    EXPECT_EQ(PublicAddressUrlOrDefault(registry), "http://api.ipify.org/");
    registry.write([](RegistryWriter& w) {
        w.setValue("Software\\Halyard", "publicaddressurl", "http://127.0.0.1:9/");
    });
    EXPECT_EQ(PublicAddressUrlOrDefault(registry), "http://127.0.0.1:9/");
}

TEST_F(ConnectionRequestTest, StopDuringAnAttemptEndsAtOnceAndSilently) {
    const struct {
        const char* how;
        bool abort;
    } ways[] = {{"Stop aborts the transfer", true}, {"only the link is cleared", false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        logs_.deleteConnectionLog();
        auto observer = std::make_shared<RecordingObserver>();
        ObserverLink link(observer);
        LoopbackHttpServer* gatewayPointer = nullptr;
        LoopbackHttpServer gateway([&](MHD_Connection* connection, const SeenRequest&) {
            gatewayPointer->waitAtGate();  // the device takes its time
            return LoopbackHttpServer::Reply(connection, 200);
        });
        gatewayPointer = &gateway;
        ConnectionRequester request(settingsFor(gateway), link, logs_);
        auto running = std::async(std::launch::async, [&] { return request.run([] {}); });
        ASSERT_TRUE(WaitFor([&] { return gateway.requestCount() == 1; }));

        link.clear();
        if (way.abort) request.abort();
        ASSERT_EQ(running.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_FALSE(running.get());
        EXPECT_TRUE(observer->messages().empty());
        EXPECT_EQ(observer->closes(), 0u);
        const Lines lines = logLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Sending connection request");
    }
}

TEST_F(ConnectionRequestTest, StopDuringTheAddressLookupLogsNothing) {
    LoopbackHttpServer* servicePointer = nullptr;
    LoopbackHttpServer service([&](MHD_Connection* connection, const SeenRequest&) {
        servicePointer->waitAtGate();
        return LoopbackHttpServer::Reply(connection, 200, "127.0.0.1");
    });
    servicePointer = &service;
    ConnectionRequestSettings settings;
    settings.cpePort = "7547";
    settings.publicAddressUrl = "http://127.0.0.1:" + std::to_string(service.port()) + "/";
    ConnectionRequester request(settings, link_, logs_);
    auto running = std::async(std::launch::async, [&] { return request.run([] {}); });
    ASSERT_TRUE(WaitFor([&] { return service.requestCount() == 1; }));

    link_.clear();
    request.abort();
    ASSERT_EQ(running.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(running.get());
    // Nothing after the line that names the service asked.
    EXPECT_EQ(logLines(),
              Lines{"Asking " + settings.publicAddressUrl + " for this computer's public address"});
    EXPECT_TRUE(observer_->messages().empty());
}

// tinyproxy from the system, demanding Basic credentials of its own.
class Tinyproxy {
  public:
    static constexpr const char* kProgram = "/usr/bin/tinyproxy";

    explicit Tinyproxy(const std::filesystem::path& folder) {
        port_ = test::FreeLoopbackPort();
        const auto config = folder / "tinyproxy.conf";
        std::ofstream(config) << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\n"
                              << "BasicAuth proxyuser proxypass\nAllow 127.0.0.1\n"
                              << "LogFile \"" << (folder / "tinyproxy.log").string() << "\"\n"
                              << "LogLevel Info\nMaxClients 10\n";
        const std::string configText = config.string();
        char* argv[] = {const_cast<char*>(kProgram), const_cast<char*>("-d"),
                        const_cast<char*>("-c"), const_cast<char*>(configText.c_str()), nullptr};
        if (posix_spawn(&pid_, kProgram, nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    }
    ~Tinyproxy() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool ready() const { return pid_ > 0 && test::WaitUntilAccepts(port_); }
    int port() const { return port_; }

  private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

TEST_F(ConnectionRequestTest, ProxyThenServerCredentialsThroughTinyproxy) {
    if (!std::filesystem::exists(Tinyproxy::kProgram)) {
        GTEST_SKIP() << Tinyproxy::kProgram << " is not installed (Debian package tinyproxy)";
    }
    LoopbackHttpServer gateway(BasicGateway);
    Tinyproxy proxy(folder_.path());
    ASSERT_TRUE(proxy.ready()) << "tinyproxy did not start";
    auto settings = settingsFor(gateway);
    settings.cpeProxy = "127.0.0.1:" + std::to_string(proxy.port());
    observer_->answer(Credentials{"proxyuser", "proxypass"});
    observer_->answer(Credentials{"acs", "s3cret"});
    // The profile's proxy is meant for every host; the system's bypass list does not apply.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);

    EXPECT_TRUE(run(settings));
    ::unsetenv("no_proxy");
    EXPECT_EQ(handOvers_, 1);
    // A proxy's challenge carries no WWW-Authenticate, so its prompt names no realm.
    EXPECT_EQ(observer_->prompts(), (Lines{"The server 127.0.0.1 at " + kInsecureWarning,
                                           "The server 127.0.0.1 at gateway" + kInsecureWarning}));
    EXPECT_EQ(
        logLines(),
        (Lines{"Connecting to http://127.0.0.1:" + settings.cpePort + "/cr",
               "Openning request using proxy " + settings.cpeProxy, "Sending connection request",
               "Waiting for connection response", "Unauthorized proxy response (407)",
               "Requesting proxy credentials from user", "Setting user credentials to proxy",
               "Sending connection request", "Waiting for connection response",
               "Unauthorized server response (401)", "Requesting server credentials from user",
               "Setting user credentials to server", "Sending connection request",
               "Waiting for connection response", kBasicNote, "Successful response (200)",
               "Connection established."}));
    EXPECT_EQ(gateway.requests().back().authorization, "Basic YWNzOnMzY3JldA==");
}

TEST(StatusTextTest, TableTexts) {
    EXPECT_EQ(StatusText(0), "No Reply From CPE");
    EXPECT_EQ(StatusText(407), "Proxy Authentication Required ( 407)");
    EXPECT_EQ(StatusText(416), "Requested Range Not Satisfiable (416)");
    EXPECT_EQ(StatusText(505), "HTTP Version Not Supported (505)");
    EXPECT_EQ(StatusText(200), "");
    EXPECT_EQ(StatusText(418), "");
}

TEST(ConnectionTargetTest, UrlPasswordsAreMasked) {
    const struct {
        const char* url;
        const char* shown;
    } cases[] = {
        {"http://opuser:s3cret@127.0.0.1:9", "http://opuser:********@127.0.0.1:9"},
        {"opuser:s3cret@proxy:3128", "opuser:********@proxy:3128"},
        {"http://u:p/w@h:1/x", "http://u:********@h:1/x"},
        {"http://user@proxy:3128", "http://user@proxy:3128"},
        {"http://user:@proxy", "http://user:@proxy"},
        {"proxy:3128", "proxy:3128"},
        {"http://proxy:3128", "http://proxy:3128"},
        {"@a:b", "@a:b"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MaskUrlPassword(c.url), c.shown) << c.url;
}

TEST(ConnectionTargetTest, RealmAsThePromptShowsIt) {
    EXPECT_EQ(RealmOf("Digest realm=\"IGD Authentication\", qop=\"auth\", nonce=\"1\""),
              "IGDAuthentication");
    EXPECT_EQ(RealmOf("Digest realm=\"cpe\",qop=\"auth\",nonce=\"abc\""), "cpe");
    EXPECT_EQ(RealmOf("Basic realm=\"gw\""), "gw");
    EXPECT_EQ(RealmOf("Basic"), "");
    EXPECT_EQ(RealmOf(""), "");
}

}  // namespace
}  // namespace halyard
