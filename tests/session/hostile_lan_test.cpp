// The ACS port under a hostile LAN: while a device reads 10,000 parameters,
// other hosts send garbage, huge headers, oversized and unfinished bodies,
// slow drips, wrong credentials and bursts. Bounded in count and time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../support/HostileLan.h"
#include "../support/ListenerHarness.h"
#include "../support/RawClient.h"
#include "../support/ScriptedDevice.h"
#include "../support/TempFolder.h"
#include "cwmp/CwmpComposer.h"
#include "cwmp/CwmpResponseParser.h"
#include "cwmp/ParameterTypes.h"
#include "results/ResultsTable.h"
#include "session/AcsSession.h"
#include "session/HttpRequestQueue.h"
#include "session/SessionLogs.h"

namespace halyard {
namespace {

using test::BasicAuthorization;
using test::CpeEnvelope;
using test::HostileLan;
using test::PeakRssKiB;
using test::PostHead;
using test::RawClient;
using test::RecordingObserver;
using test::ScriptedDevice;
using test::Tally;
using test::TempFolder;
using test::WaitFor;

// Sanitizers keep shadow memory and quarantined blocks, so resident memory
// says little about the listener there; the bound is checked without them.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr int kParameters = 10000;
constexpr const char* kPath = "InternetGatewayDevice.";

std::string ParameterName(int i) {
    char name[80];
    std::snprintf(name, sizeof name, "InternetGatewayDevice.Lan.Host.%d.Param%05d", i % 97, i);
    return name;
}
bool ParameterWritable(int i) { return i % 3 == 0; }
// Stored as written: "<" and "&" escaped on the wire, plain in the row.
std::string ParameterValue(int i) { return "v<" + std::to_string(i * 7) + "&x"; }

std::string NamesReply() {
    std::string list;
    for (int i = 0; i < kParameters; ++i) {
        list += "<ParameterInfoStruct><Name>" + ParameterName(i) + "</Name><Writable>" +
                (ParameterWritable(i) ? "1" : "0") + "</Writable></ParameterInfoStruct>";
    }
    return CpeEnvelope("acs:GetNames", "<cwmp:GetParameterNamesResponse><ParameterList>" + list +
                                           "</ParameterList></cwmp:GetParameterNamesResponse>");
}

std::string ValuesReply() {
    std::string list;
    for (int i = 0; i < kParameters; ++i) {
        list += "<ParameterValueStruct><Name>" + ParameterName(i) +
                "</Name><Value xsi:type=\"xsd:string\">v&lt;" + std::to_string(i * 7) +
                "&amp;x</Value></ParameterValueStruct>";
    }
    return CpeEnvelope("acs:GetValues", "<cwmp:GetParameterValuesResponse><ParameterList>" + list +
                                            "</ParameterList></cwmp:GetParameterValuesResponse>");
}

const std::string kInform = CpeEnvelope(
    "1", "<cwmp:Inform><DeviceId><Manufacturer>Acme</Manufacturer></DeviceId></cwmp:Inform>");

TEST(HostileLan, DeviceReadSucceedsWhileOtherHostsMisbehave) {
    const long rssBefore = PeakRssKiB();
    TempFolder folder;
    SessionLogs logs(folder.path());
    HttpRequestQueue queue;
    queue.setLoopbackOnly(true);
    std::string error;
    ASSERT_TRUE(queue.bind(0, "/acs", &error)) << error;
    ResultsTable results;
    ParameterTypes types;
    CwmpResponseParser parser(results, types);
    auto observer = std::make_shared<RecordingObserver>();
    ObserverLink waitDialog(observer);
    SessionState state;
    state.parameterPath = kPath;
    state.acsUsername = "acs";
    state.acsPassword = "pw";
    AcsSession listener(std::move(state), waitDialog, logs, queue, parser, results);
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        listener.run();
        finished = true;
    });

    Tally tally;
    HostileLan lan(queue.port(), tally);
    lan.start();
    ASSERT_TRUE(WaitFor([&] { return lan.underWay(); }, std::chrono::seconds(60)));

    const std::string names = NamesReply(), values = ValuesReply();
    ScriptedDevice device("http://127.0.0.1:" + std::to_string(queue.port()) + "/acs");
    device.setAuthorization(BasicAuthorization("acs:pw"));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(device.post(kInform).body, cwmp::InformResponse("1"));
    EXPECT_EQ(device.post("").body, cwmp::GetParameterNames(kPath));
    EXPECT_EQ(device.post(names).body, cwmp::GetParameterValues(kPath));
    EXPECT_EQ(device.post(values).status, 204);
    const double sessionSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    lan.stop();
    ASSERT_TRUE(WaitFor([&] { return finished.load(); }));
    worker.join();
    // A hostile request that came after the run's last receive is still
    // parked; the end of a run shuts the queue, which releases it.
    queue.shutdown();
    ASSERT_TRUE(WaitFor([&] { return queue.bodyBytesHeld() == 0; }, std::chrono::seconds(30)))
        << queue.bodyBytesHeld() << " body bytes still held";
    const long rssAfter = PeakRssKiB();

    // Every row as the device reported it, and nothing else.
    ASSERT_EQ(results.rowCount(), static_cast<std::size_t>(kParameters));
    for (int i = 0; i < kParameters; ++i) {
        const ResultRow row = results.row(static_cast<std::size_t>(i));
        ASSERT_EQ(row.name, ParameterName(i));
        ASSERT_EQ(row.value, ParameterValue(i)) << row.name;
        ASSERT_EQ(row.writable, ParameterWritable(i)) << row.name;
    }
    EXPECT_EQ(listener.state().resultMessage, "");
    EXPECT_EQ(observer->calls().front(), "closeWaitDialog");

    std::printf("hostile LAN, 10,000-parameter read in %.2f s:\n", sessionSeconds);
    std::vector<std::string> unexpected;
    const int total = test::PrintTally(tally, &unexpected);
    EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(unexpected);
    std::printf(
        "  requests %d; body bytes held at most %zu (budget %zu); "
        "peak RSS %ld KiB -> %ld KiB\n",
        total, queue.bodyBytesPeak(), HttpRequestQueue::kBodyBudgetBytes, rssBefore, rssAfter);
    EXPECT_LE(queue.bodyBytesPeak(), HttpRequestQueue::kBodyBudgetBytes);
    // The budget plus room for the parser's document and the 10,000 rows.
    if (!kSanitized) {
        EXPECT_LT(rssAfter - rssBefore, 256 * 1024) << "KiB";
    }
}

// Strangers that keep sending what is refused at once (requests without
// credentials, bodies over the cap) do not grow the log line by line: the
// first few of each address get a line, the rest one summing line, and
// requests without credentials wait as guesses do. The device is served
// meanwhile. Bounded: 4 senders of at most 100 requests each, each giving
// up on a reply held back for more than a fifth of a second.
TEST(HostileLan, RefusalsOfAFloodAreSummedUpInTheLog) {
    const struct {
        const char* what;
        const char* source;
        std::string request;
        const char* summary;  // the line that sums up the rest
    } cases[] = {
        {"requests without credentials", "127.0.0.12",
         "POST /acs HTTP/1.1\r\nHost: acs\r\nContent-Length: 0\r\n\r\n",
         "more failed logins from 127.0.0.12 were answered after a growing delay"},
        {"bodies over the cap", "127.0.0.13",
         "POST /acs HTTP/1.1\r\nHost: acs\r\nAuthorization: " + BasicAuthorization("x:y") +
             "\r\nContent-Length: 40000000\r\n\r\n",
         "more requests from 127.0.0.13 in the last minute"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        SessionLogs logs(folder.path());
        HttpRequestQueue queue;
        queue.setLoopbackOnly(true);
        std::string error;
        ASSERT_TRUE(queue.bind(0, "/acs", &error)) << error;
        ResultsTable results;
        ParameterTypes types;
        CwmpResponseParser parser(results, types);
        auto observer = std::make_shared<RecordingObserver>();
        ObserverLink waitDialog(observer);
        SessionState state;
        state.parameterPath = kPath;
        state.acsUsername = "acs";
        state.acsPassword = "pw";
        AcsSession listener(std::move(state), waitDialog, logs, queue, parser, results);
        std::thread worker([&] { listener.run(); });

        std::atomic<int> sent{0};
        std::vector<std::thread> senders;
        for (int t = 0; t < 4; ++t) {
            senders.emplace_back([&] {
                for (int i = 0; i < 100; ++i) {
                    RawClient client(c.source, queue.port(), 200);
                    if (!client.connected() || !client.send(c.request)) continue;
                    client.readStatus();
                    ++sent;
                }
            });
        }
        for (auto& sender : senders) sender.join();

        ScriptedDevice device("http://127.0.0.1:" + std::to_string(queue.port()) + "/acs");
        device.setAuthorization(BasicAuthorization("acs:pw"));
        EXPECT_EQ(device.post(kInform).body, cwmp::InformResponse("1"));
        EXPECT_EQ(device.post("").body, cwmp::GetParameterNames(kPath));
        auto reply = device.post(CpeEnvelope("acs:GetNames",
                                             "<cwmp:GetParameterNamesResponse><ParameterList>"
                                             "</ParameterList></cwmp:GetParameterNamesResponse>"));
        if (reply.status == 200) {
            reply = device.post(CpeEnvelope("acs:GetValues",
                                            "<cwmp:GetParameterValuesResponse><ParameterList>"
                                            "</ParameterList></cwmp:GetParameterValuesResponse>"));
        }
        EXPECT_EQ(reply.status, 204);
        worker.join();
        queue.shutdown();

        const std::string log = test::ReadFileBytes(logs.operationLogPath());
        std::size_t lines = 0;
        for (char ch : log) lines += ch == '\n';
        std::printf("  %s: %d requests, operation log %zu bytes in %zu lines\n", c.what,
                    sent.load(), log.size(), lines);
        EXPECT_GT(sent.load(), 0);
        EXPECT_NE(log.find(c.summary), std::string::npos) << log;
        EXPECT_NE(log.find("Session finished"), std::string::npos);
        // A line or two for each of the few free refusals, the session's own
        // lines, the summing lines.
        EXPECT_LT(lines, 40u) << log;
    }
}

// A queue bound on loopback whose every request is answered 200 "ok" until the
// end of the test, however the test ends. It remembers the size of the last
// body it took.
class AnsweringQueue {
  public:
    explicit AnsweringQueue(std::size_t budget = HttpRequestQueue::kBodyBudgetBytes,
                            std::chrono::seconds headerDeadline = std::chrono::seconds{20}) {
        queue_.setLoopbackOnly(true);
        queue_.setBodyBudget(budget);
        queue_.setHeaderDeadline(headerDeadline);
        if (!queue_.bind(0, "/acs", &error_)) return;
        server_ = std::thread([this] {
            while (auto request = queue_.receive()) {
                if (request->refusedBody) continue;  // a notice, not a request
                lastBodySize_ = request->body.size();
                queue_.reply(request->id, {200, "OK", {}, "ok"});
            }
        });
    }
    ~AnsweringQueue() {
        queue_.shutdown();
        if (server_.joinable()) server_.join();
    }
    AnsweringQueue(const AnsweringQueue&) = delete;
    AnsweringQueue& operator=(const AnsweringQueue&) = delete;

    bool bound() const { return server_.joinable(); }
    const std::string& error() const { return error_; }
    HttpRequestQueue& queue() { return queue_; }
    std::size_t lastBodySize() const { return lastBodySize_; }

  private:
    HttpRequestQueue queue_;
    std::atomic<std::size_t> lastBodySize_{0};
    std::string error_;
    std::thread server_;
};

// Hosts that connect and send nothing hold their connections until the idle
// timeout. A hundred of them, each holding all it may and trying for one
// more, must not take every connection from the device; what they were
// refused is counted.
TEST(HostileLan, IdleConnectionsFromAHundredHostsLeaveRoomForTheDevice) {
    AnsweringQueue answering;
    ASSERT_TRUE(answering.bound()) << answering.error();
    HttpRequestQueue& queue = answering.queue();
    constexpr int kHosts = 100;
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int host = 0; host < kHosts; ++host) {
        for (unsigned i = 0; i <= HttpRequestQueue::kPerAddressConnectionLimit; ++i) {
            idle.push_back(
                std::make_unique<RawClient>("127.0.1." + std::to_string(10 + host), queue.port()));
        }
    }
    // Connections are taken in the order they came: the device's comes last.
    RawClient device("127.0.0.1", queue.port());
    ASSERT_TRUE(device.send(PostHead("x", 2) + "ok"));
    EXPECT_EQ(device.readStatus(), 200);
    // All from one network: past its share the network's strangers are refused too.
    EXPECT_EQ(queue.connectionsRefused(),
              std::size_t{kHosts * (HttpRequestQueue::kPerAddressConnectionLimit + 1) -
                          HttpRequestQueue::kPerNetworkConnectionLimit});
}

// 130 hosts holding 4 connections each (520, more than the 512 in all) with
// half a header, or idle after the refusal of a request without
// credentials, never keep the device out: strangers of one network share
// one part, the device's own address has room kept for it, and what has
// overstayed is cut when the gate is full. Bounded: 520 connections held, a
// dozen requests.
TEST(HostileLan, HostsHoldingEveryConnectionNeverKeepTheDeviceOut) {
    enum class Hold { HalfHeader, IdleAfterRefusal };
    const struct {
        const char* what;
        Hold hold;
        bool eachItsOwnNetwork;  // else all in one /24
        bool deviceKnown;        // the device's address stored, or served before
    } cases[] = {
        {"half headers, one network, device unknown", Hold::HalfHeader, false, false},
        {"half headers, 130 networks, device stored", Hold::HalfHeader, true, true},
        {"idle after 401, one network, device unknown", Hold::IdleAfterRefusal, false, false},
        {"idle after 401, 130 networks, device unknown", Hold::IdleAfterRefusal, true, false},
        {"idle after 401, 130 networks, device stored", Hold::IdleAfterRefusal, true, true},
    };
    constexpr int kHosts = 130;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpRequestQueue queue;
        queue.setLoopbackOnly(true);
        std::string error;
        ASSERT_TRUE(queue.bind(0, "/acs", &error)) << error;
        if (c.deviceKnown) queue.keepRoomFor("127.0.0.1");
        // Answers 401 to a request without the device's credentials.
        std::thread server([&queue] {
            while (auto request = queue.receive()) {
                if (request->refusedBody) continue;
                const bool device = request->authorization == "good";
                queue.reply(
                    request->id,
                    {device ? 200 : 401, device ? "OK" : "Unauthorized", {}, device ? "ok" : ""});
            }
        });
        std::vector<std::unique_ptr<RawClient>> held;
        for (int host = 0; host < kHosts; ++host) {
            const std::string source = c.eachItsOwnNetwork
                                           ? "127." + std::to_string(10 + host) + ".0.1"
                                           : "127.0.2." + std::to_string(1 + host);
            for (unsigned i = 0; i < HttpRequestQueue::kPerAddressConnectionLimit; ++i) {
                auto client = std::make_unique<RawClient>(source, queue.port(), 2000);
                if (c.hold == Hold::HalfHeader) {
                    client->send("POST /acs HTTP/1.1\r\nHost: a");
                } else if (client->send(PostHead("none", 0))) {
                    client->readStatus();
                }
                held.push_back(std::move(client));
            }
        }
        const auto started = std::chrono::steady_clock::now();
        int status = 0;
        // A device retries a refused connection; each try is answered at once.
        for (int attempt = 0; attempt < 3 && status != 200; ++attempt) {
            RawClient device("127.0.0.1", queue.port(), 2000);
            if (device.send(PostHead("good", 2) + "ok")) status = device.readStatus();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("  %s: device answered %d after %.3f s; %zu connections refused\n", c.what,
                    status, seconds, queue.connectionsRefused());
        EXPECT_EQ(status, 200);
        queue.shutdown();
        server.join();
    }
}

// Headers trickled in to hold a connection open are cut once they pass the
// deadline and someone else comes; a connection that sent its request whole
// in time is left alone.
TEST(HostileLan, HeadersTrickledPastTheDeadlineAreCutWhenSomeoneComes) {
    AnsweringQueue answering(HttpRequestQueue::kBodyBudgetBytes, std::chrono::seconds{1});
    ASSERT_TRUE(answering.bound()) << answering.error();
    HttpRequestQueue& queue = answering.queue();
    RawClient keptAlive("127.0.1.2", queue.port());
    ASSERT_TRUE(keptAlive.send(PostHead("x", 2) + "ok"));
    ASSERT_EQ(keptAlive.readStatus(), 200);
    RawClient trickler("127.0.1.1", queue.port());
    ASSERT_TRUE(trickler.send("POST /acs HTTP/1.1\r\n"));
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds{250});
        ASSERT_TRUE(trickler.send("X-Slow: " + std::to_string(i) + "\r\n"));
    }
    EXPECT_FALSE(trickler.closedByPeer()) << "nobody needed its room yet";
    RawClient newcomer("127.0.0.1", queue.port());
    ASSERT_TRUE(newcomer.send(PostHead("x", 2) + "ok"));
    EXPECT_EQ(newcomer.readStatus(), 200);
    EXPECT_TRUE(WaitFor([&] { return trickler.closedByPeer(); }));
    EXPECT_FALSE(keptAlive.closedByPeer());
}

long AddressSpaceKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) return std::atol(line.c_str() + 7);
    }
    return 0;
}

// Announcing a large body costs a peer nothing, so it must get no room: only
// a body that has really begun to come is given room for the rest.
TEST(HostileLan, AnnouncedSizesAloneGetNoRoom) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers' allocator reserves address space itself";
    AnsweringQueue answering;
    ASSERT_TRUE(answering.bound()) << answering.error();
    HttpRequestQueue& queue = answering.queue();
    {
        // The first body the daemon's thread keeps sets up that thread's heap.
        RawClient first("127.0.0.1", queue.port());
        ASSERT_TRUE(first.send(PostHead("x", 4096) + std::string(4096, 'f')));
        ASSERT_EQ(first.readStatus(), 200);
    }
    const long before = AddressSpaceKiB();
    std::vector<std::unique_ptr<RawClient>> announcers;
    for (int host = 0; host < 16; ++host) {
        auto client =
            std::make_unique<RawClient>("127.0.2." + std::to_string(10 + host), queue.port());
        client->send(PostHead("x", HttpRequestQueue::kMaxBodyBytes) + std::string(4096, 'a'));
        announcers.push_back(std::move(client));
    }
    ASSERT_TRUE(WaitFor([&] { return queue.bodyBytesHeld() >= 16 * 4096; }));
    // Sixteen times the announced 32 MiB would be 512 MiB.
    EXPECT_LT(AddressSpaceKiB() - before, 64 * 1024) << "KiB";
    // A body that does come in full is still read whole.
    RawClient device("127.0.0.1", queue.port());
    const std::size_t size = 8 * 1024 * 1024;
    ASSERT_TRUE(device.send(PostHead("x", size) + std::string(size, 'b')));
    EXPECT_EQ(device.readStatus(), 200);
    announcers.clear();
}

// Peers that send an eighth of a large announced body and stall get room for
// the rest only while all such room stays within its bound; the others grow
// step by step, and the device's body is still read whole.
TEST(HostileLan, RoomForStalledBodiesStaysBounded) {
    const std::size_t budget = 32u * 1024u * 1024u;
    const std::size_t limit = HttpRequestQueue::kRoomPerBudget * budget;
    AnsweringQueue answering(budget);
    ASSERT_TRUE(answering.bound()) << answering.error();
    HttpRequestQueue& queue = answering.queue();
    const std::size_t announced = 16u * 1024u * 1024u, sent = announced / 8 + 4096;
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (int host = 0; host < 10; ++host) {
        // One at a time: each gets its room, or once there is none left, is
        // read in full before the next comes.
        const std::size_t roomBefore = queue.bodyRoomHeld(), before = queue.bodyBytesHeld();
        const bool roomLeft = roomBefore + announced <= limit;
        auto client =
            std::make_unique<RawClient>("127.0.3." + std::to_string(10 + host), queue.port());
        client->send(PostHead("x", announced) + std::string(sent, 'a'));
        stalled.push_back(std::move(client));
        ASSERT_TRUE(WaitFor([&] {
            return roomLeft ? queue.bodyRoomHeld() > roomBefore
                            : queue.bodyBytesHeld() >= before + sent;
        }));
    }
    // Ten times 16 MiB would be 160 MiB.
    EXPECT_LE(queue.bodyRoomHeld(), limit);
    EXPECT_GT(queue.bodyRoomHeld(), 0u);
    RawClient device("127.0.0.1", queue.port());
    const std::size_t size = 2u * 1024u * 1024u;
    ASSERT_TRUE(device.send(PostHead("x", size) + std::string(size, 'b')));
    EXPECT_EQ(device.readStatus(), 200);
    stalled.clear();
    EXPECT_TRUE(WaitFor([&] { return queue.bodyRoomHeld() == 0; }));
}

TEST(HostileLan, BodiesPastTheOverallBudgetGet503) {
    AnsweringQueue answering(1024 * 1024);
    ASSERT_TRUE(answering.bound()) << answering.error();
    HttpRequestQueue& queue = answering.queue();
    auto post = [&](const std::string& source, std::size_t size) {
        RawClient client(source, queue.port());
        client.send(PostHead("x", size) + std::string(size, 'b'));
        return client.readStatus();
    };

    {
        // One peer holds most of the budget with a body it does not finish.
        RawClient holder("127.0.0.2", queue.port());
        holder.send(PostHead("x", 900 * 1024) + std::string(800 * 1024, 'a'));
        ASSERT_TRUE(WaitFor([&] { return queue.bodyBytesHeld() >= 800 * 1024; }));
        EXPECT_EQ(post("127.0.0.3", 300 * 1024), 503);
        RawClient chunked("127.0.0.4", queue.port());
        chunked.send("POST /acs HTTP/1.1\r\nHost: acs\r\nTransfer-Encoding: chunked\r\n\r\n");
        for (int i = 0; i < 5; ++i) chunked.send("10000\r\n" + std::string(0x10000, 'c') + "\r\n");
        chunked.send("0\r\n\r\n");
        EXPECT_EQ(chunked.readStatus(), 503);
        // Small bodies still fit beside it.
        EXPECT_EQ(post("127.0.0.5", 1000), 200);
    }
    // Once the holder is gone, its share is free again.
    EXPECT_TRUE(WaitFor([&] { return queue.bodyBytesHeld() == 0; }));
    EXPECT_EQ(post("127.0.0.3", 300 * 1024), 200);
    EXPECT_LE(queue.bodyBytesPeak(), 1024u * 1024u);
}

// With a Transfer-Encoding the daemon reads the chunks and ignores any
// Content-Length, so the length must not size the body's room: a small one
// made every later chunk copy the whole body again, which a peer could use to
// keep the listener's only thread busy for minutes.
TEST(HostileLan, ChunkedBodiesIgnoreTheirContentLength) {
    AnsweringQueue answering;
    ASSERT_TRUE(answering.bound()) << answering.error();
    HttpRequestQueue& queue = answering.queue();
    RawClient peer("127.0.0.1", queue.port());
    ASSERT_TRUE(
        peer.send("POST /acs HTTP/1.1\r\nHost: acs\r\nTransfer-Encoding: "
                  "chunked\r\nContent-Length: 100\r\n\r\n"));
    const std::string chunk = "400\r\n" + std::string(0x400, 'c') + "\r\n";
    const std::size_t half = 512 * 0x400;
    for (std::size_t sent = 0; sent < half; sent += 0x400) ASSERT_TRUE(peer.send(chunk));
    ASSERT_TRUE(WaitFor([&] { return queue.bodyBytesHeld() >= half; }));
    EXPECT_EQ(queue.bodyRoomHeld(), 0u);
    for (std::size_t sent = 0; sent < half; sent += 0x400) ASSERT_TRUE(peer.send(chunk));
    ASSERT_TRUE(peer.send("0\r\n\r\n"));
    EXPECT_EQ(peer.readStatus(), 200);
    EXPECT_EQ(answering.lastBodySize(), 2 * half);
}

}  // namespace
}  // namespace halyard
