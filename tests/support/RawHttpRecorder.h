/*
 * One background thread accepts loopback connections one at a time. For each, it reads the request
 * head until a blank line, 64 KiB, 10 s or the peer's close, records it, sends the reply picked by
 * how many heads came before, and closes the connection. The destructor sets done_ and joins the
 * thread, and the 50 ms poll bounds how long the thread takes to notice.
 */
#pragma once

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../support/Loopback.h"

namespace halyard::test {

// A loopback HTTP server that keeps every request head byte for byte, as it
// came off the wire (up to and with the blank line), and answers connection
// n with replies[n] (the last one again once they run out), then closes it.
class RawHttpRecorder {
  public:
    explicit RawHttpRecorder(std::vector<std::string> replies) : replies_(std::move(replies)) {
        // The socket is listening before the thread starts, so port() is valid as soon as the
        // constructor returns.
        fd_ = ListenOnLoopback(&port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~RawHttpRecorder() {
        done_ = true;
        // The thread is joined before the listening socket is closed, so serve() never polls a
        // closed descriptor.
        thread_.join();
        ::close(fd_);
    }
    RawHttpRecorder(const RawHttpRecorder&) = delete;
    RawHttpRecorder& operator=(const RawHttpRecorder&) = delete;

    std::uint16_t port() const { return port_; }
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    static constexpr std::size_t kHeadLimit = 64 * 1024;

    static bool Readable(int fd, int milliseconds) {
        pollfd waiting{fd, POLLIN, 0};
        return ::poll(&waiting, 1, milliseconds) > 0;
    }

    void serve() {
        while (!done_) {
            if (!Readable(fd_, 50)) continue;
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            answer(client, readHead(client));
            ::close(client);
        }
    }

    static std::string readHead(int client) {
        std::string head;
        char buffer[4096];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Reading stops at the first blank line, the size limit, the deadline, or EOF or error.
        // Body bytes from the same read stay in the head.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < kHeadLimit &&
               std::chrono::steady_clock::now() < deadline) {
            if (!Readable(client, 50)) continue;
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) break;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        return head;
    }

    void answer(int client, std::string head) {
        std::string reply;
        {
            std::lock_guard lock(mutex_);
            // The index is the number of heads recorded so far, capped at the last reply: with 2
            // replies, the third connection gets min(2, 1) = 1.
            const std::size_t index = std::min(requests_.size(), replies_.size() - 1);
            reply = replies_[index];
            // The reply is picked and the head is recorded under one lock, so the count and the
            // choice agree.
            requests_.push_back(std::move(head));
        }
        std::size_t sent = 0;
        while (sent < reply.size()) {
            const ssize_t n =
                ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            // A failed send ends the reply quietly, and serve() closes the connection either way.
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
    }

    std::vector<std::string> replies_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> done_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace halyard::test
