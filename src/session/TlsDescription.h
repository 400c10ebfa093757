#pragma once

#include <string>

namespace halyard {

// "TLS1.3, AES-256-GCM": the version and cipher the handshake of `session`
// (a gnutls_session_t) agreed on.
std::string DescribeTls(void* session);

}  // namespace halyard
