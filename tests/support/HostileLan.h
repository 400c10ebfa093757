#pragma once

// Hostile hosts on the LAN for the listener's robustness tests: each kind of
// attack from its own 127.0.0.x address, bounded in count, tallied by outcome.

#include <atomic>
#include <chrono>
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

#include "RawClient.h"
#include "session/HttpRequestQueue.h"

namespace halyard::test {

// Peak resident memory of this process so far, in KiB (VmHWM).
inline long PeakRssKiB() {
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
        ++counts_[kind][status == 0 ? std::string("closed") : std::to_string(status)];
    }
    void addText(const std::string& kind, const std::string& outcome) {
        std::lock_guard lock(mutex_);
        ++counts_[kind][outcome];
    }
    std::map<std::string, std::map<std::string, int>> counts() const {
        std::lock_guard lock(mutex_);
        return counts_;
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::map<std::string, int>> counts_;
};

inline std::string PostHead(const std::string& authorization, std::size_t length,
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
        spawn("garbage", "127.0.0.2", 40, [this](int i) { return garbage(i); });
        spawn("64 KiB header", "127.0.0.3", 20, [this](int) { return bigHeader(); });
        spawn("declared over 32 MiB", "127.0.0.4", 20, [this](int) { return declaredOverCap(); });
        spawn("chunked over 32 MiB", "127.0.0.5", 2, [this](int) { return chunkedOverCap(); });
        spawn("body stops half way", "127.0.0.6", 30, [this](int) { return halfBody(); });
        for (int drip = 0; drip < 4; ++drip) {
            spawn("slow drip", "127.0.0.7", 2, [this](int) { return slowDrip(); });
        }
        spawn("wrong credentials POST", "127.0.0.8", 30, [this](int) { return wrongPost(); });
        spawn("wrong credentials GET", "127.0.0.8", 30, [this](int) {
            return request("GET /acs HTTP/1.1\r\nHost: acs\r\nAuthorization: " + wrong_ +
                           "\r\n\r\n");
        });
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
        stopping_ = true;
        for (auto& thread : threads_) thread.join();
    }

  private:
    using Attack = std::function<int(int)>;  // a status, 0 closed, -1 abandoned by us

    void spawn(const std::string& kind, const std::string& source, int count, Attack attack) {
        threads_.emplace_back([this, kind, source, count, attack] {
            source_ = source;
            for (int i = 0; i < count && !stopping_; ++i) {
                const int outcome = attack(i);
                if (i == 0) ++started_;
                if (outcome < 0) {
                    tally_.addText(kind, "abandoned by the client");
                } else {
                    tally_.add(kind, outcome);
                }
            }
            if (count == 0) ++started_;
        });
    }

    int request(const std::string& bytes) {
        RawClient client(source_, port_);
        if (!client.connected() || !client.send(bytes)) return client.readStatus();
        return client.readStatus();
    }

    int garbage(int i) {
        std::mt19937 random(static_cast<unsigned>(i));
        std::string bytes(4096, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        if (i % 2) bytes = "POST /acs HTTP/1.1\r\n" + bytes;
        return request(bytes + "\r\n\r\n");
    }

    int bigHeader() {
        return request("POST /acs HTTP/1.1\r\nHost: acs\r\nX-Filler: " +
                       std::string(64 * 1024, 'a') + "\r\nContent-Length: 0\r\n\r\n");
    }

    int declaredOverCap() {
        RawClient client(source_, port_);
        client.send(PostHead(wrong_, HttpRequestQueue::kMaxBodyBytes + 1) + "<soap:Envelope>");
        return client.readStatus();
    }

    int chunkedOverCap() {
        RawClient client(source_, port_);
        client.send("POST /acs HTTP/1.1\r\nHost: acs\r\nTransfer-Encoding: chunked\r\n\r\n");
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'z') + "\r\n";
        std::size_t sent = 0;
        while (sent <= HttpRequestQueue::kMaxBodyBytes && client.send(chunk)) sent += 0x10000;
        client.send("0\r\n\r\n");
        return client.readStatus();
    }

    int halfBody() {
        RawClient client(source_, port_);
        client.send(PostHead(wrong_, 1024 * 1024) + std::string(64 * 1024, 'h'));
        return -1;  // closed by us with the body unfinished
    }

    int slowDrip() {
        const std::string body = kInform_.substr(0, 120);
        const std::string bytes = PostHead(wrong_, body.size()) + body;
        RawClient client(source_, port_, 10000);
        for (std::size_t at = 0; at < bytes.size() && !stopping_; at += 4) {
            if (!client.send(std::string_view(bytes).substr(at, 4))) return client.readStatus();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return stopping_ ? -1 : client.readStatus();
    }

    int wrongPost() { return request(PostHead(wrong_, kInform_.size()) + kInform_); }

    std::uint16_t port_;
    Tally& tally_;
    const std::string kInform_ =
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:cwmp=\"urn:dslforum-org:cwmp-1-0\"><soap:Body><cwmp:Inform></cwmp:Inform>"
        "</soap:Body></soap:Envelope>";
    const std::string wrong_ = "Basic YWNzOmd1ZXNz";  // acs:guess
    static thread_local std::string source_;          // this attacker thread's address
    std::vector<std::thread> threads_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> started_{0};
};

inline thread_local std::string HostileLan::source_;

// What each kind may end in: a status code, "closed", or "abandoned by the client".
inline const std::map<std::string, std::set<std::string>>& AllowedOutcomes() {
    static const std::map<std::string, std::set<std::string>> allowed = {
        {"garbage", {"400", "closed"}},
        {"64 KiB header", {"400", "413", "431", "closed"}},
        {"declared over 32 MiB", {"413"}},
        {"chunked over 32 MiB", {"413", "503", "closed"}},
        {"body stops half way", {"abandoned by the client", "closed"}},
        {"slow drip", {"401", "abandoned by the client", "closed"}},
        // Past the first few guesses from one address the answers are held
        // back; the run may end meanwhile, and with it the connections.
        {"wrong credentials POST", {"401", "closed"}},
        {"wrong credentials GET", {"401", "closed"}},
        {"parallel burst", {"401", "404", "closed"}},
    };
    return allowed;
}

// Prints the tally and returns the number of requests; outcomes outside
// AllowedOutcomes() (and `alsoAllowed`) are returned in *unexpected.
// alsoAllowed: outcomes any kind may end in besides its own.
inline int PrintTally(const Tally& tally, std::vector<std::string>* unexpected,
                      const std::set<std::string>& alsoAllowed = {}) {
    int total = 0;
    for (const auto& [kind, outcomes] : tally.counts()) {
        std::printf("  %-24s", kind.c_str());
        for (const auto& [outcome, count] : outcomes) {
            std::printf(" %s x%d", outcome.c_str(), count);
            total += count;
            if (!alsoAllowed.count(outcome) && !AllowedOutcomes().at(kind).count(outcome)) {
                unexpected->push_back(kind + ": " + outcome);
            }
        }
        std::printf("\n");
    }
    return total;
}

}  // namespace halyard::test
