/*
 * Detects plain HTTP sent to a TLS listener. watch swaps a GnuTLS session's read function for
 * PullAndLook, which reads the socket and classifies the first non-empty read with
 * LooksLikePlainHttp. The result sits in a process-wide map keyed by socket, guarded by one mutex.
 * Call watch after the session's transport is set to the socket and before the handshake reads;
 * forget at close returns the result and removes the entry.
 */
#include "session/TlsConnectionWatch.h"

#include <gnutls/gnutls.h>
#include <sys/socket.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace halyard {

namespace {

struct Watched {
    bool looked = false;  // the first bytes have come
    bool plain = false;
};

std::mutex& WatchMutex() {
    static std::mutex mutex;
    return mutex;
}

// By socket: a socket is one connection's from its accept to its close, in
// whichever listener of the process.
std::unordered_map<int, Watched>& Watching() {
    static std::unordered_map<int, Watched> watching;
    return watching;
}

// The transport pointer carries the socket as an integer. The recv result is returned unchanged,
// so errors and end of stream reach GnuTLS as they came.
ssize_t PullAndLook(gnutls_transport_ptr_t transport, void* data, std::size_t size) {
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(transport));
    const ssize_t got = ::recv(fd, data, size, 0);
    if (got > 0) {
        std::lock_guard lock(WatchMutex());
        if (const auto it = Watching().find(fd); it != Watching().end() && !it->second.looked) {
            it->second.looked = true;
            it->second.plain =
                LooksLikePlainHttp(static_cast<const char*>(data), static_cast<std::size_t>(got));
        }
    }
    return got;
}

}  // namespace

// Example: "GET / HTTP/1.1" has 3 capitals, then a blank, so it is true. A TLS record starts with
// a non-letter byte, so it is false. "POST" alone is false because no byte follows the letters.
bool LooksLikePlainHttp(const char* bytes, std::size_t size) {
    std::size_t letters = 0;
    while (letters < size && bytes[letters] >= 'A' && bytes[letters] <= 'Z') ++letters;
    return letters >= 3 && letters < size && bytes[letters] == ' ';
}

bool TlsConnectionWatch::watch(void* session, int fd) {
    auto* tls = static_cast<gnutls_session_t>(session);
    // A session whose transport is not this socket is left alone. A reused socket number starts
    // again with a fresh entry.
    if (!tls || fd < 0 || gnutls_transport_get_int(tls) != fd) return false;
    {
        std::lock_guard lock(WatchMutex());
        Watching()[fd] = Watched{};
    }
    gnutls_transport_set_pull_function(tls, &PullAndLook);
    return true;
}

bool TlsConnectionWatch::forget(int fd) {
    std::lock_guard lock(WatchMutex());
    const auto it = Watching().find(fd);
    if (it == Watching().end()) return false;
    const bool plain = it->second.plain;
    Watching().erase(it);
    return plain;
}

std::string DescribeTls(void* session) {
    auto* tls = static_cast<gnutls_session_t>(session);
    if (!tls) return {};
    const char* version = gnutls_protocol_get_name(gnutls_protocol_get_version(tls));
    const char* cipher = gnutls_cipher_get_name(gnutls_cipher_get(tls));
    return std::string(version ? version : "TLS") + ", " + (cipher ? cipher : "unknown cipher");
}

}  // namespace halyard
