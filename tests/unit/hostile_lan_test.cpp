// The ACS port under a hostile LAN: while a device reads 10,000 parameters,
// other hosts send garbage, huge headers, oversized and unfinished bodies,
// slow drips, wrong credentials and bursts. Bounded in count and time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ListenerHarness.h"
#include "RawClient.h"
#include "ScriptedDevice.h"
#include "TempFolder.h"
#include "controls/ResultsTable.h"
#include "logs/SessionLogs.h"
#include "session/CHalyardHttp.h"
#include "session/CwmpComposer.h"
#include "session/CwmpResponseParser.h"
#include "session/HttpRequestQueue.h"
#include "session/ParameterTypes.h"

namespace halyard {
namespace {

using test::BasicAuthorization;
using test::RawClient;
using test::RecordingObserver;
using test::ScriptedDevice;
using test::TempFolder;
using test::WaitFor;

// With ten thousand parameters the names and values replies are large, so the device's session
// runs long enough to overlap every misbehaving host.
constexpr int kParameters = 10000;
constexpr const char* kPath = "InternetGatewayDevice.";

// Wraps a body in a SOAP envelope using the soap prefix, with the cwmp:ID header marked
// mustUnderstand.
std::string Envelope(const std::string& id, const std::string& body) {
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:cwmp=\"urn:dslforum-org:cwmp-1-0\"><soap:Header><cwmp:ID "
           "soap:mustUnderstand=\"1\">" +
           id + "</cwmp:ID></soap:Header><soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

std::string ParameterName(int i) {
    char name[80];
    // i % 97 spreads names over 97 host numbers and %05d keeps each name unique; for i = 12345 the
    // name is InternetGatewayDevice.Lan.Host.26.Param12345.
    std::snprintf(name, sizeof name, "InternetGatewayDevice.Lan.Host.%d.Param%05d", i % 97, i);
    return name;
}
// Every third index (0, 3, 6, ...) is writable, so the row check can tell whether each flag landed
// on the right row.
bool ParameterWritable(int i) { return i % 3 == 0; }
// Stored as written: "<" and "&" escaped on the wire, plain in the row.
std::string ParameterValue(int i) { return "v<" + std::to_string(i * 7) + "&x"; }

// Builds the GetParameterNames reply the device posts, with one ParameterInfoStruct per index and
// Writable given as 1 or 0.
std::string NamesReply() {
    std::string list;
    for (int i = 0; i < kParameters; ++i) {
        list += "<ParameterInfoStruct><Name>" + ParameterName(i) + "</Name><Writable>" +
                (ParameterWritable(i) ? "1" : "0") + "</Writable></ParameterInfoStruct>";
    }
    return Envelope("acs:GetNames", "<cwmp:GetParameterNamesResponse><ParameterList>" + list +
                                        "</ParameterList></cwmp:GetParameterNamesResponse>");
}

std::string ValuesReply() {
    std::string list;
    for (int i = 0; i < kParameters; ++i) {
        list += "<ParameterValueStruct><Name>" + ParameterName(i) +
                "</Name><Value xsi:type=\"xsd:string\">v&lt;" + std::to_string(i * 7) +
                "&amp;x</Value></ParameterValueStruct>";
    }
    return Envelope("acs:GetValues", "<cwmp:GetParameterValuesResponse><ParameterList>" + list +
                                         "</ParameterList></cwmp:GetParameterValuesResponse>");
}

// The Inform carries cwmp:ID 1, which is why the first reply expected below is
// InformResponse("1").
const std::string kInform = Envelope(
    "1", "<cwmp:Inform><DeviceId><Manufacturer>Acme</Manufacturer></DeviceId></cwmp:Inform>");

// Peak resident memory of this process so far, in KiB (VmHWM).
long PeakRssKiB() {
    // VmHWM's number follows its six-character label; atol skips the leading blanks and stops
    // before the kB unit. The function returns 0 when the line is missing or the file cannot be
    // read.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// Outcomes of every hostile request, by kind: the status code, or "closed".
class Tally {
  public:
    void add(const std::string& kind, int status) {
        std::lock_guard lock(mutex_);
        // A status of 0 means the connection ended without a reply, so it is counted as closed.
        ++counts_[kind][status == 0 ? std::string("closed") : std::to_string(status)];
    }
    void addText(const std::string& kind, const std::string& outcome) {
        std::lock_guard lock(mutex_);
        ++counts_[kind][outcome];
    }
    // Returns a copy taken under the lock, so the caller can iterate over it while threads are
    // still adding.
    std::map<std::string, std::map<std::string, int>> counts() const {
        std::lock_guard lock(mutex_);
        return counts_;
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::map<std::string, int>> counts_;
};

// Builds only the request head; the declared Content-Length need not match what the caller sends
// next, which the oversized and unfinished bodies depend on.
std::string PostHead(const std::string& authorization, std::size_t length,
                     const std::string& path = "/acs") {
    return "POST " + path + " HTTP/1.1\r\nHost: acs\r\nAuthorization: " + authorization +
           "\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

class HostileLan {
  public:
    HostileLan(std::uint16_t port, Tally& tally) : port_(port), tally_(tally) {}

    // Starts every kind of attack; each runs a bounded number of requests or
    // until stop().
    void start() {
        // Each kind uses its own 127.0.0.x source, so the server sees separate hosts, and each
        // thread stops after its count of requests.
        spawn("garbage", "127.0.0.2", 40, [this](int i) { return garbage(i); });
        spawn("64 KiB header", "127.0.0.3", 20, [this](int) { return bigHeader(); });
        spawn("declared over 32 MiB", "127.0.0.4", 20, [this](int) { return declaredOverCap(); });
        spawn("chunked over 32 MiB", "127.0.0.5", 2, [this](int) { return chunkedOverCap(); });
        spawn("body stops half way", "127.0.0.6", 30, [this](int) { return halfBody(); });
        // Four drip threads with two requests each keep several slow connections open at the same
        // time.
        for (int drip = 0; drip < 4; ++drip) {
            spawn("slow drip", "127.0.0.7", 2, [this](int) { return slowDrip(); });
        }
        spawn("wrong credentials POST", "127.0.0.8", 30, [this](int) { return wrongPost(); });
        spawn("wrong credentials GET", "127.0.0.8", 30, [this](int) {
            return request("GET /acs HTTP/1.1\r\nHost: acs\r\nAuthorization: " + wrong_ +
                           "\r\n\r\n");
        });
        // Sixteen threads alternate between wrong-credential POSTs and GETs to a path other than
        // /acs, three requests each, all hitting the server at once.
        for (int burst = 0; burst < 16; ++burst) {
            spawn("parallel burst", "127.0.0.9", 3, [this, burst](int) {
                return burst % 2 ? wrongPost()
                                 : request("GET /elsewhere HTTP/1.1\r\nHost: acs\r\n\r\n");
            });
        }
    }
    // True once every attack kind has sent something.
    bool underWay() const { return started_ >= static_cast<int>(threads_.size()); }
    void stop() {
        // Each loop checks stopping_ before its next request, and the drip checks it between
        // sends, so join returns once the requests in progress end.
        stopping_ = true;
        for (auto& thread : threads_) thread.join();
    }

  private:
    using Attack = std::function<int(int)>;  // a status, 0 closed, -1 abandoned by us

    void spawn(const std::string& kind, const std::string& source, int count, Attack attack) {
        // The thread captures copies of kind, source, count and the callable, because spawn's
        // parameters are gone once it returns.
        threads_.emplace_back([this, kind, source, count, attack] {
            // source_ is thread_local, so each thread sets the address its own RawClient
            // connections come from.
            source_ = source;
            for (int i = 0; i < count && !stopping_; ++i) {
                const int outcome = attack(i);
                // started_ counts threads that have finished their first request, and underWay
                // compares it with the number of threads.
                if (i == 0) ++started_;
                if (outcome < 0) {
                    tally_.addText(kind, "abandoned by the client");
                } else {
                    tally_.add(kind, outcome);
                }
            }
            // A thread given no requests still counts as started, so underWay can become true.
            if (count == 0) ++started_;
        });
    }

    int request(const std::string& bytes) {
        RawClient client(source_, port_);
        // Whether connecting or sending fails or not, the outcome returned is whatever readStatus
        // reports.
        if (!client.connected() || !client.send(bytes)) return client.readStatus();
        return client.readStatus();
    }

    int garbage(int i) {
        // Seeding with i makes each garbage payload the same on every run; odd i get a valid
        // request line in front, so both a broken first line and broken headers are tried.
        std::mt19937 random(static_cast<unsigned>(i));
        std::string bytes(4096, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        if (i % 2) bytes = "POST /acs HTTP/1.1\r\n" + bytes;
        return request(bytes + "\r\n\r\n");
    }

    int bigHeader() {
        // One 64 KiB header field with an empty body; the accepted outcomes are 400, 413, 431 or a
        // closed connection.
        return request("POST /acs HTTP/1.1\r\nHost: acs\r\nX-Filler: " + std::string(64 * 1024, 'a') +
                       "\r\nContent-Length: 0\r\n\r\n");
    }

    int declaredOverCap() {
        RawClient client(source_, port_);
        // Declares one byte more than kMaxBodyBytes, with wrong credentials, and sends only a
        // short start; only 413 is accepted, so the size rejection has to come before any 401.
        client.send(PostHead(wrong_, HttpRequestQueue::kMaxBodyBytes + 1) + "<soap:Envelope>");
        return client.readStatus();
    }

    int chunkedOverCap() {
        RawClient client(source_, port_);
        client.send("POST /acs HTTP/1.1\r\nHost: acs\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Each chunk carries 0x10000 = 65,536 bytes, with its size in hex; sending stops once the
        // total passes kMaxBodyBytes or a send fails.
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'z') + "\r\n";
        std::size_t sent = 0;
        while (sent <= HttpRequestQueue::kMaxBodyBytes && client.send(chunk)) sent += 0x10000;
        // The final zero-length chunk is sent even if earlier sends failed.
        client.send("0\r\n\r\n");
        return client.readStatus();
    }

    int halfBody() {
        RawClient client(source_, port_);
        // Declares 1 MiB but sends only 64 KiB, then returns without reading, so the client goes
        // away with the body unfinished.
        client.send(PostHead(wrong_, 1024 * 1024) + std::string(64 * 1024, 'h'));
        return -1;  // closed by us with the body unfinished
    }

    int slowDrip() {
        const std::string body = kInform.substr(0, 120);
        const std::string bytes = PostHead(wrong_, body.size()) + body;
        RawClient client(source_, port_, 10000);
        // Sends the head and 120 body bytes four bytes at a time, 5 ms apart, so one request takes
        // dozens of sends.
        for (std::size_t at = 0; at < bytes.size() && !stopping_; at += 4) {
            if (!client.send(std::string_view(bytes).substr(at, 4))) return client.readStatus();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // When stop() cut the drip short, the request counts as abandoned instead of waiting for a
        // reply.
        return stopping_ ? -1 : client.readStatus();
    }

    int wrongPost() { return request(PostHead(wrong_, kInform.size()) + kInform); }

    std::uint16_t port_;
    Tally& tally_;
    // A fixed set of wrong credentials; the device's session uses acs:pw.
    const std::string wrong_ = BasicAuthorization("acs:guess");
    static thread_local std::string source_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> started_{0};
};

// A static thread_local data member needs this definition outside the class.
thread_local std::string HostileLan::source_;

TEST(HostileLan, DeviceReadSucceedsWhileOtherHostsMisbehave) {
    // Taken before anything starts, so the peak read at the end shows how much this test added.
    const long rssBefore = PeakRssKiB();
    TempFolder folder;
    SessionLogs logs(folder.path());
    HttpRequestQueue queue;
    // All the 127.0.0.x sources used here are loopback addresses, so loopback-only still lets them
    // in.
    queue.setLoopbackOnly(true);
    std::string error;
    // Port 0 lets the system pick a free port, which port() reads back later.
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
    // The listener runs its session loop on a worker thread; finished records when run returns.
    CHalyardHttp listener(std::move(state), waitDialog, logs, queue, parser, results);
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        listener.run();
        finished = true;
    });

    Tally tally;
    HostileLan lan(queue.port(), tally);
    lan.start();
    // The device starts only after every thread has sent its first request, so the session
    // overlaps the load.
    ASSERT_TRUE(WaitFor([&] { return lan.underWay(); }, std::chrono::seconds(60)));

    const std::string names = NamesReply(), values = ValuesReply();
    ScriptedDevice device("http://127.0.0.1:" + std::to_string(queue.port()) + "/acs");
    device.setAuthorization(BasicAuthorization("acs:pw"));
    const auto started = std::chrono::steady_clock::now();
    // The four posts follow one CWMP session: the Inform gets an InformResponse, the empty post
    // gets GetParameterNames for kPath, the names reply gets GetParameterValues, and the values
    // reply ends with 204.
    EXPECT_EQ(device.post(kInform).body, cwmp::InformResponse("1"));
    EXPECT_EQ(device.post("").body, cwmp::GetParameterNames(kPath));
    EXPECT_EQ(device.post(names).body, cwmp::GetParameterValues(kPath));
    EXPECT_EQ(device.post(values).status, 204);
    const double sessionSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    lan.stop();
    ASSERT_TRUE(WaitFor([&] { return finished.load(); }));
    worker.join();
    // Once every connection is gone, including those dropped in the middle of a body, the queue
    // must hold no body bytes.
    ASSERT_TRUE(WaitFor([&] { return queue.bodyBytesHeld() == 0; }))
        << queue.bodyBytesHeld() << " body bytes still held";
    const long rssAfter = PeakRssKiB();

    // Every row as the device reported it, and nothing else.
    ASSERT_EQ(results.rowCount(), static_cast<std::size_t>(kParameters));
    // ASSERT stops at the first wrong row instead of reporting up to 10,000 failures.
    for (int i = 0; i < kParameters; ++i) {
        const ResultRow row = results.row(static_cast<std::size_t>(i));
        ASSERT_EQ(row.name, ParameterName(i));
        ASSERT_EQ(row.value, ParameterValue(i)) << row.name;
        ASSERT_EQ(row.writable, ParameterWritable(i)) << row.name;
    }
    EXPECT_EQ(listener.state().resultMessage, "");
    // Closing the wait dialog must be the first call the observer recorded.
    EXPECT_EQ(observer->calls().front(), "closeWaitDialog");

    // Accepted outcomes for each kind; any other outcome fails the check below, and at() throws
    // for a kind missing from this map.
    const std::map<std::string, std::set<std::string>> allowed = {
        {"garbage", {"400", "closed"}},
        {"64 KiB header", {"400", "413", "431", "closed"}},
        {"declared over 32 MiB", {"413"}},
        {"chunked over 32 MiB", {"413", "503", "closed"}},
        {"body stops half way", {"abandoned by the client"}},
        {"slow drip", {"401", "abandoned by the client"}},
        {"wrong credentials POST", {"401"}},
        {"wrong credentials GET", {"401"}},
        {"parallel burst", {"401", "404", "closed"}},
    };
    std::printf("hostile LAN, 10,000-parameter read in %.2f s:\n", sessionSeconds);
    int total = 0;
    for (const auto& [kind, outcomes] : tally.counts()) {
        std::printf("  %-24s", kind.c_str());
        for (const auto& [outcome, count] : outcomes) {
            std::printf(" %s x%d", outcome.c_str(), count);
            total += count;
            EXPECT_TRUE(allowed.at(kind).count(outcome)) << kind << ": " << outcome;
        }
        std::printf("\n");
    }
    std::printf("  requests %d; body bytes held at most %zu (budget %zu); "
                "peak RSS %ld KiB -> %ld KiB\n",
                total, queue.bodyBytesPeak(), HttpRequestQueue::kBodyBudgetBytes, rssBefore,
                rssAfter);
    // The peak of bytes held in bodies must stay within the budget even with several large bodies
    // arriving at once.
    EXPECT_LE(queue.bodyBytesPeak(), HttpRequestQueue::kBodyBudgetBytes);
    // The budget plus room for the string growth, the parser's document, the
    // 10,000 rows and sanitizer overhead.
    EXPECT_LT(rssAfter - rssBefore, 256 * 1024) << "KiB";
}

TEST(HostileLan, BodiesPastTheOverallBudgetGet503) {
    HttpRequestQueue queue;
    queue.setLoopbackOnly(true);
    // A 1 MiB budget makes the limit reachable with requests of a few hundred KiB.
    queue.setBodyBudget(1024 * 1024);
    std::string error;
    ASSERT_TRUE(queue.bind(0, "/acs", &error)) << error;
    std::thread server([&] {
        while (auto request = queue.receive()) queue.reply(request->id, {200, "OK", {}, "ok"});
    });
    auto post = [&](const std::string& source, std::size_t size) {
        RawClient client(source, queue.port());
        client.send(PostHead("x", size) + std::string(size, 'b'));
        return client.readStatus();
    };

    {
        // One peer holds most of the budget with a body it does not finish.
        RawClient holder("127.0.0.2", queue.port());
        // Declares 900 KiB, sends 800 KiB and stops, so the server holds 800 KiB of the 1024 KiB
        // budget for as long as holder exists.
        holder.send(PostHead("x", 900 * 1024) + std::string(800 * 1024, 'a'));
        ASSERT_TRUE(WaitFor([&] { return queue.bodyBytesHeld() >= 800 * 1024; }));
        // 800 KiB held plus 300 KiB would be 1100 KiB, over the 1024 KiB budget, so the reply is
        // 503.
        EXPECT_EQ(post("127.0.0.3", 300 * 1024), 503);
        RawClient chunked("127.0.0.4", queue.port());
        chunked.send("POST /acs HTTP/1.1\r\nHost: acs\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Five 64 KiB chunks make 320 KiB, and 800 + 320 = 1120 KiB also exceeds the budget.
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
    // After shutdown, receive returns an empty result, which ends the server loop so join can
    // return.
    queue.shutdown();
    server.join();
}

}  // namespace
}  // namespace halyard
