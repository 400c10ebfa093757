#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>

#include "WaitFor.h"

namespace halyard::test {

// An address on 127.0.0.1; port 0 lets the system choose.
inline sockaddr_in LoopbackAddress(std::uint16_t port = 0) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A listening socket on 127.0.0.1 at a port the system chose, stored in
// `port`. Throws when there is none.
inline int ListenOnLoopback(std::uint16_t* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress();
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot listen on loopback");
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// A loopback port nothing listens on at the moment it is returned. Throws
// when the system has none to give, so a test never goes on with port 0.
inline std::uint16_t FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("no socket for a free loopback port");
    sockaddr_in address = LoopbackAddress();
    socklen_t length = sizeof address;
    const bool found = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    if (!found) throw std::runtime_error("no free loopback port");
    return ntohs(address.sin_port);
}

// Whether something accepts TCP connections on 127.0.0.1:port right now.
inline bool AcceptsOnLoopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const sockaddr_in address = LoopbackAddress(port);
    const bool accepted =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return accepted;
}

// Waits until a server accepts on 127.0.0.1:port; false when the deadline passed first.
inline bool WaitUntilAccepts(std::uint16_t port,
                             std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return WaitFor([port] { return AcceptsOnLoopback(port); }, limit);
}

// A loopback socket that completes TCP handshakes and never answers, as a
// device that takes the connection and then stays silent.
class SilentLoopbackListener {
  public:
    SilentLoopbackListener() { fd_ = ListenOnLoopback(&port_); }
    ~SilentLoopbackListener() { ::close(fd_); }
    SilentLoopbackListener(const SilentLoopbackListener&) = delete;
    SilentLoopbackListener& operator=(const SilentLoopbackListener&) = delete;

    std::uint16_t port() const { return port_; }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace halyard::test
