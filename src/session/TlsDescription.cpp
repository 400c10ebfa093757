/*
 * Names the protocol version and cipher a GnuTLS session negotiated, with fallbacks when GnuTLS
 * has no name. A null session gives an empty string.
 */
#include "session/TlsDescription.h"

#include <gnutls/gnutls.h>

namespace halyard {

std::string DescribeTls(void* session) {
    auto* tls = static_cast<gnutls_session_t>(session);
    if (!tls) return {};
    const char* version = gnutls_protocol_get_name(gnutls_protocol_get_version(tls));
    const char* cipher = gnutls_cipher_get_name(gnutls_cipher_get(tls));
    return std::string(version ? version : "TLS") + ", " + (cipher ? cipher : "unknown cipher");
}

}  // namespace halyard
