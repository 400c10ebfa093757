#pragma once

#include <string>

namespace halyard {

// Plain HTTP sent to the HTTPS port is seen only by the TLS library, which
// refuses it without saying what it was. So the first bytes of each TLS
// connection are looked at on their way in: a request line where a TLS
// handshake belongs is a device whose ACS URL starts with http://.
// `session` is the connection's gnutls_session_t; `fd` its socket. Safe from
// any thread.
namespace TlsConnectionWatch {

// Starts watching; false (nothing watched) when the session does not read
// straight from `fd`.
bool watch(void* session, int fd);
// Whether the connection's first bytes were a plain HTTP request; forgets it.
bool forget(int fd);

}  // namespace TlsConnectionWatch

// "TLS1.3, AES-256-GCM": the version and cipher a handshake agreed on.
std::string DescribeTls(void* session);

// Whether `bytes` begin as an HTTP request line does (an upper-case method
// and a blank), not as a TLS record.
bool LooksLikePlainHttp(const char* bytes, std::size_t size);

}  // namespace halyard
