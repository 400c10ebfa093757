#pragma once

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace halyard {

// What a connection's first bytes are.
enum class FirstBytes { Unknown, PlainHttp, Tls };

// What `bytes` (a connection's first bytes so far) are; nullopt while too few
// have come to tell.
std::optional<FirstBytes> ClassifyFirstBytes(const unsigned char* bytes, std::size_t size);

// Accepts the ACS port's connections itself and looks at each one's first
// bytes before libmicrohttpd is given it: a TLS handshake on the HTTP port, or
// a request line on the HTTPS port, is a device whose ACS URL has the other
// scheme, which the listener could otherwise only time out. Such a connection
// is told of and closed; every other one is handed over. It waits at most
// kLookWait for the first bytes and holds at most kMostWaiting connections;
// past either, a connection is handed over unlooked-at, so the listener's own
// bounds (its gate, its header deadline) decide as before.
class ConnectionSorter {
  public:
    static constexpr std::chrono::milliseconds kLookWait{1500};
    static constexpr std::size_t kMostWaiting = 64;

    // Given an accepted socket (non-blocking), which it then owns.
    using HandOver = std::function<void(int fd, const sockaddr* address, socklen_t length)>;
    // Given a connection that spoke the other scheme, just before it is closed.
    using WrongScheme = std::function<void(const sockaddr* address, FirstBytes seen)>;

    // Sorts the connections of `listenFd` (owned from here) on a thread of its own.
    ConnectionSorter(int listenFd, bool tls, HandOver handOver, WrongScheme wrongScheme);
    ~ConnectionSorter();  // stops and closes what it still holds
    ConnectionSorter(const ConnectionSorter&) = delete;
    ConnectionSorter& operator=(const ConnectionSorter&) = delete;

    void stop();  // idempotent

  private:
    struct Waiting;
    void run();

    int listenFd_;
    bool tls_;
    HandOver handOver_;
    WrongScheme wrongScheme_;
    int wakeFd_ = -1;
    std::mutex stopMutex_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace halyard
