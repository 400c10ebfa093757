/*
 * Runs one thread that accepts every connection on a listening socket and peeks at its first
 * bytes. A connection that speaks the scheme the listener does not use is reported and closed; any
 * other is handed to a callback. Accepted sockets wait in a deque ordered by deadline, polled
 * together with the listener and an eventfd that stop() writes to wake the thread. The port is
 * free once stop() returns, because stop() joins the thread before closing the listening socket.
 */
#include "session/ConnectionSorter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace halyard {

namespace {

// Enough to tell a request line ("OPTIONS ") from a TLS record header.
constexpr std::size_t kLookBytes = 8;

}  // namespace

// Worked cases: "GET /" has three capitals and then a space, so it is PlainHttp; "GE" is all
// capitals but short, so the result is nullopt until more bytes arrive; eight capitals with no
// space is Unknown; 0x16 0x03 is Tls, and 0x16 alone is nullopt.
std::optional<FirstBytes> ClassifyFirstBytes(const unsigned char* bytes, std::size_t size) {
    if (size == 0) return std::nullopt;
    // A TLS record: handshake (22), then a 3.x version.
    if (bytes[0] == 0x16) {
        if (size < 2) return std::nullopt;
        return bytes[1] == 0x03 ? FirstBytes::Tls : FirstBytes::Unknown;
    }
    std::size_t letters = 0;
    while (letters < size && bytes[letters] >= 'A' && bytes[letters] <= 'Z') ++letters;
    if (letters < size) {
        return letters >= 3 && bytes[letters] == ' ' ? FirstBytes::PlainHttp : FirstBytes::Unknown;
    }
    return size >= kLookBytes ? std::optional(FirstBytes::Unknown) : std::nullopt;
}

struct ConnectionSorter::Waiting {
    int fd = -1;
    sockaddr_storage address{};
    socklen_t length = 0;
    std::chrono::steady_clock::time_point until;
};

ConnectionSorter::ConnectionSorter(int listenFd, bool tls, HandOver handOver,
                                   WrongScheme wrongScheme)
    : listenFd_(listenFd),
      tls_(tls),
      handOver_(std::move(handOver)),
      wrongScheme_(std::move(wrongScheme)),
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // Accepted until none is left, which a blocking socket would wait out.
    ::fcntl(listenFd_, F_SETFL, ::fcntl(listenFd_, F_GETFL) | O_NONBLOCK);
    // The thread starts last, after every member it reads has been set.
    thread_ = std::thread(&ConnectionSorter::run, this);
}

ConnectionSorter::~ConnectionSorter() {
    stop();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

// The port is free again once this returns.
void ConnectionSorter::stop() {
    std::lock_guard lock(stopMutex_);
    if (!stopping_.exchange(true)) {
        const std::uint64_t one = 1;
        if (wakeFd_ >= 0) [[maybe_unused]]
            const auto written = ::write(wakeFd_, &one, sizeof one);
    }
    // The thread is joined before the listening socket is closed, so it never polls or accepts on
    // a closed descriptor.
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
}

void ConnectionSorter::run() {
    std::deque<Waiting> waiting;
    std::vector<pollfd> polled;
    const auto handOver = [this](Waiting& connection) {
        handOver_(connection.fd, reinterpret_cast<const sockaddr*>(&connection.address),
                  connection.length);
    };
    while (!stopping_) {
        const auto now = std::chrono::steady_clock::now();
        // Those that waited long enough go on unlooked-at.
        while (!waiting.empty() && waiting.front().until <= now) {
            handOver(waiting.front());
            waiting.pop_front();
        }
        polled.clear();
        // The listener sits at index 0 and the eventfd at index 1, so waiting[i] is polled at
        // index i + 2.
        polled.push_back({listenFd_, POLLIN, 0});
        polled.push_back({wakeFd_, POLLIN, 0});
        for (const Waiting& connection : waiting) polled.push_back({connection.fd, POLLIN, 0});
        int timeout = -1;
        if (!waiting.empty()) {
            // The wait is rounded up so that poll does not wake just short of the deadline and
            // loop without handing anything over; 0.4 ms left waits 1 ms.
            timeout = static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(waiting.front().until - now).count());
        }
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) {
            break;
        }
        if (stopping_) break;
        // The connections that brought bytes, newest last as they stand.
        std::deque<Waiting> still;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            Waiting& connection = waiting[i];
            if (polled[i + 2].revents == 0) {
                still.push_back(connection);
                continue;
            }
            unsigned char bytes[kLookBytes];
            // MSG_PEEK leaves the bytes queued, so libmicrohttpd still reads the request line or
            // handshake from its start.
            const ssize_t got = ::recv(connection.fd, bytes, sizeof bytes, MSG_PEEK);
            if (got <= 0) {
                // Gone, or an error: libmicrohttpd would only close it.
                if (got < 0 && errno == EAGAIN) {
                    still.push_back(connection);
                } else {
                    ::close(connection.fd);
                }
                continue;
            }
            const std::optional<FirstBytes> seen =
                ClassifyFirstBytes(bytes, static_cast<std::size_t>(got));
            if (!seen) {
                still.push_back(connection);
                continue;
            }
            // Unknown never counts as the wrong scheme, so such connections are handed over.
            const bool wrong = tls_ ? *seen == FirstBytes::PlainHttp : *seen == FirstBytes::Tls;
            if (wrong) {
                wrongScheme_(reinterpret_cast<const sockaddr*>(&connection.address), *seen);
                ::close(connection.fd);
            } else {
                handOver(connection);
            }
        }
        waiting.swap(still);
        if (polled[0].revents != 0) {
            // The listener is non-blocking, so this loop accepts everything pending and stops at
            // the first failure, EAGAIN included.
            for (;;) {
                Waiting connection;
                connection.length = sizeof connection.address;
                connection.fd =
                    ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&connection.address),
                              &connection.length, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (connection.fd < 0) {
                    // Out of descriptors or memory: accepting again at once
                    // would only spin.
                    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    }
                    break;
                }
                connection.until = std::chrono::steady_clock::now() + kLookWait;
                // Full: the one that waited longest goes on as it is.
                if (waiting.size() >= kMostWaiting) {
                    handOver(waiting.front());
                    waiting.pop_front();
                }
                waiting.push_back(connection);
            }
        }
    }
    // Only the connections still waiting are closed here; those already handed over belong to the
    // callback.
    for (const Waiting& connection : waiting) ::close(connection.fd);
}

}  // namespace halyard
