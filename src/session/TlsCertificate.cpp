/*
 * Creates, checks and summarizes X.509 certificates with GnuTLS. MakeSelfSignedCertificate
 * generates an ECDSA P-256 key, has Sign fill in and self-sign a certificate, and exports both as
 * PEM. CheckTlsCredentials parses a PEM pair, compares the SHA-256 key ids of certificate and key,
 * then tests the validity window. SummarizeCertificate reads the subject, the DNS and IP
 * alternative names, the expiry and a SHA-256 fingerprint. GnuTLS handles are held in unique_ptrs
 * with deleters, so every early return frees them.
 */
#include "session/TlsCertificate.h"

#include <arpa/inet.h>
#include <gnutls/abstract.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <memory>

namespace halyard {

namespace {

// These deleters let unique_ptr call the matching GnuTLS deinit function, so no path needs an
// explicit cleanup call.
struct CertificateFree {
    void operator()(gnutls_x509_crt_int* certificate) const { gnutls_x509_crt_deinit(certificate); }
};
struct KeyFree {
    void operator()(gnutls_x509_privkey_int* key) const { gnutls_x509_privkey_deinit(key); }
};
using Certificate = std::unique_ptr<gnutls_x509_crt_int, CertificateFree>;
using PrivateKey = std::unique_ptr<gnutls_x509_privkey_int, KeyFree>;

// The datum points into the string's own bytes, not a copy, so the string must outlive every use
// of the datum.
gnutls_datum_t Datum(const std::string& text) {
    // GnuTLS only reads from it.
    return {reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())),
            static_cast<unsigned>(text.size())};
}

// Takes over a buffer that GnuTLS allocated. It copies the bytes into a std::string and then
// releases the buffer with gnutls_free, so the datum must not be used afterwards.
std::string Exported(gnutls_datum_t datum) {
    std::string text(reinterpret_cast<const char*>(datum.data), datum.size);
    gnutls_free(datum.data);
    return text;
}

// Returns nullptr both when init fails and when the PEM does not parse. In the second case the
// unique_ptr already owns the handle, so returning deinitializes it.
Certificate ImportCertificate(const std::string& pem) {
    gnutls_x509_crt_t raw = nullptr;
    if (gnutls_x509_crt_init(&raw) < 0) return nullptr;
    Certificate certificate(raw);
    const gnutls_datum_t datum = Datum(pem);
    if (gnutls_x509_crt_import(raw, &datum, GNUTLS_X509_FMT_PEM) < 0) return nullptr;
    return certificate;
}

// Imports with a null password and flags 0, so an encrypted key fails here. CheckTlsCredentials
// turns that failure into its message about decrypting the key.
PrivateKey ImportKey(const std::string& pem) {
    gnutls_x509_privkey_t raw = nullptr;
    if (gnutls_x509_privkey_init(&raw) < 0) return nullptr;
    PrivateKey key(raw);
    const gnutls_datum_t datum = Datum(pem);
    if (gnutls_x509_privkey_import2(raw, &datum, GNUTLS_X509_FMT_PEM, nullptr, 0) < 0) {
        return nullptr;
    }
    return key;
}

// Formats the time as UTC via gmtime_r. Example: 0 gives "1970-01-01 00:00 UTC", 20 characters,
// which fits easily in the 40-byte buffer.
std::string UtcText(std::time_t when) {
    std::tm parts{};
    gmtime_r(&when, &parts);
    std::array<char, 40> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M UTC", &parts);
    return text.data();
}

// Writes each byte as two upper-case hex digits, with a colon before every byte except the first.
// Example: {0xAB, 0x01} gives "AB:01". Four bytes hold ":XX" plus its terminator.
std::string HexPairs(const unsigned char* bytes, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        std::array<char, 4> pair{};
        std::snprintf(pair.data(), pair.size(), i == 0 ? "%02X" : ":%02X", bytes[i]);
        text += pair.data();
    }
    return text;
}

// The SubjectPublicKeyInfo's SHA-256: equal for a certificate and its key.
std::string KeyId(gnutls_x509_crt_t certificate) {
    // size goes in as the buffer capacity and comes back as the id's length. On failure the empty
    // string is returned, and CheckTlsCredentials treats that as a mismatch.
    std::array<unsigned char, 64> id{};
    std::size_t size = id.size();
    if (gnutls_x509_crt_get_key_id(certificate, GNUTLS_KEYID_USE_SHA256, id.data(), &size) < 0) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(id.data()), size);
}

// Computes the same SHA-256 id from the private key. The two ids are equal only when the key
// belongs to the certificate's public key.
std::string KeyId(gnutls_x509_privkey_t key) {
    std::array<unsigned char, 64> id{};
    std::size_t size = id.size();
    if (gnutls_x509_privkey_get_key_id(key, GNUTLS_KEYID_USE_SHA256, id.data(), &size) < 0) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(id.data()), size);
}

bool AddAddress(gnutls_x509_crt_t certificate, const std::string& address) {
    std::array<unsigned char, 16> bytes{};
    unsigned size = 0;
    if (inet_pton(AF_INET, address.c_str(), bytes.data()) == 1) {
        size = 4;
    } else if (inet_pton(AF_INET6, address.c_str(), bytes.data()) == 1) {
        size = 16;
    } else {
        return true;
    }
    return gnutls_x509_crt_set_subject_alt_name(certificate, GNUTLS_SAN_IPADDRESS, bytes.data(),
                                                size, GNUTLS_FSAN_APPEND) >= 0;
}

// Always returns false, so callers can write return Fail(...). A null error pointer is allowed and
// just drops the message.
bool Fail(std::string* error, const char* what, int code) {
    if (error) *error = std::string(what) + ": " + gnutls_strerror(code);
    return false;
}

// Fills in the certificate fields in order, adds the alternative names, sets the subject key id
// and self-signs. The first failure ends the call with *error set.
bool Sign(gnutls_x509_crt_t certificate, gnutls_x509_privkey_t key,
          const std::vector<std::string>& names, const std::vector<std::string>& addresses,
          int years, std::string* error) {
    int code = 0;
    std::array<unsigned char, 16> serial{};
    if ((code = gnutls_rnd(GNUTLS_RND_NONCE, serial.data(), serial.size())) < 0) {
        return Fail(error, "no random serial number", code);
    }
    // DER reads an integer with its top bit set as negative. Clearing that bit of the first byte
    // keeps the 16-byte serial positive.
    serial[0] &= 0x7f;  // a positive number, as DER wants it
    const std::time_t now = std::time(nullptr);
    // With no names the common name falls back to the organization text. Otherwise the first name
    // serves both as the common name and as the first DNS alternative name.
    const std::string commonName = names.empty() ? "Halyard ACS" : names.front();
    const std::string organization = "Halyard ACS";
    // The calls are chained with &&, so the first failure skips the rest, and only one generic
    // error is reported. The expiry counts years as 365 days; for example, years = 2 adds
    // 63,072,000 seconds. Casting to time_t before multiplying keeps the product out of int
    // arithmetic. Basic constraints 0 marks the certificate as not a CA. The key usage is digital
    // signature only, and the purpose is TLS server.
    const bool made =
        gnutls_x509_crt_set_version(certificate, 3) >= 0 &&
        gnutls_x509_crt_set_serial(certificate, serial.data(), serial.size()) >= 0 &&
        gnutls_x509_crt_set_activation_time(certificate, now - 3600) >= 0 &&
        gnutls_x509_crt_set_expiration_time(
            certificate, now + static_cast<std::time_t>(years) * 365 * 86400) >= 0 &&
        gnutls_x509_crt_set_dn_by_oid(certificate, GNUTLS_OID_X520_COMMON_NAME, 0,
                                      commonName.data(), commonName.size()) >= 0 &&
        gnutls_x509_crt_set_dn_by_oid(certificate, GNUTLS_OID_X520_ORGANIZATION_NAME, 0,
                                      organization.data(), organization.size()) >= 0 &&
        gnutls_x509_crt_set_key(certificate, key) >= 0 &&
        gnutls_x509_crt_set_basic_constraints(certificate, 0, -1) >= 0 &&
        gnutls_x509_crt_set_key_usage(certificate, GNUTLS_KEY_DIGITAL_SIGNATURE) >= 0 &&
        gnutls_x509_crt_set_key_purpose_oid(certificate, GNUTLS_KP_TLS_WWW_SERVER, 0) >= 0;
    if (!made)
        return Fail(error, "the certificate could not be filled in", GNUTLS_E_INTERNAL_ERROR);
    // Each name is appended as a DNS alternative name, in the given order.
    for (const std::string& name : names) {
        if (gnutls_x509_crt_set_subject_alt_name(certificate, GNUTLS_SAN_DNSNAME, name.data(),
                                                 name.size(), GNUTLS_FSAN_APPEND) < 0) {
            return Fail(error, "a name could not be added", GNUTLS_E_INTERNAL_ERROR);
        }
    }
    for (const std::string& address : addresses) {
        if (!AddAddress(certificate, address)) {
            return Fail(error, "an address could not be added", GNUTLS_E_INTERNAL_ERROR);
        }
    }
    // Uses the certificate's own SHA-256 key id but stores only its first 20 bytes. The step is
    // skipped when the id cannot be read.
    if (const std::string id = KeyId(certificate); !id.empty()) {
        gnutls_x509_crt_set_subject_key_id(certificate, id.data(), 20);
    }
    // Signs with the certificate itself as issuer and with its own key, using SHA-256, so issuer
    // and subject match.
    if ((code = gnutls_x509_crt_sign2(certificate, certificate, key, GNUTLS_DIG_SHA256, 0)) < 0) {
        return Fail(error, "the certificate could not be signed", code);
    }
    return true;
}

}  // namespace

// The steps run in order: init the key, init the certificate, generate the key, Sign, export the
// certificate, then export the key. Any failure returns nullopt. The two init failures return
// without setting *error.
std::optional<TlsCredentials> MakeSelfSignedCertificate(const std::vector<std::string>& names,
                                                        const std::vector<std::string>& addresses,
                                                        int years, std::string* error) {
    gnutls_x509_privkey_t rawKey = nullptr;
    gnutls_x509_crt_t rawCertificate = nullptr;
    if (gnutls_x509_privkey_init(&rawKey) < 0) return std::nullopt;
    PrivateKey key(rawKey);
    if (gnutls_x509_crt_init(&rawCertificate) < 0) return std::nullopt;
    Certificate certificate(rawCertificate);
    // GNUTLS_CURVE_TO_BITS encodes the curve choice in the bits argument, selecting P-256 rather
    // than a bit length.
    if (const int code = gnutls_x509_privkey_generate(
            rawKey, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0);
        code < 0) {
        Fail(error, "no key could be made", code);
        return std::nullopt;
    }
    if (!Sign(rawCertificate, rawKey, names, addresses, years, error)) return std::nullopt;
    gnutls_datum_t certificatePem{};
    gnutls_datum_t keyPem{};
    // export2 allocates the PEM text, and Exported copies it and frees it.
    if (gnutls_x509_crt_export2(rawCertificate, GNUTLS_X509_FMT_PEM, &certificatePem) < 0) {
        Fail(error, "the certificate could not be written", GNUTLS_E_INTERNAL_ERROR);
        return std::nullopt;
    }
    TlsCredentials credentials;
    credentials.certificatePem = Exported(certificatePem);
    // The key is written as unencrypted PKCS#8 (GNUTLS_PKCS_PLAIN, no password), so ImportKey can
    // read it back.
    if (gnutls_x509_privkey_export2_pkcs8(rawKey, GNUTLS_X509_FMT_PEM, nullptr, GNUTLS_PKCS_PLAIN,
                                          &keyPem) < 0) {
        Fail(error, "the key could not be written", GNUTLS_E_INTERNAL_ERROR);
        return std::nullopt;
    }
    credentials.keyPem = Exported(keyPem);
    return credentials;
}

// Checks run in this order: certificate parse, key parse, key match, not-before, not-after. The
// first failure's sentence is returned.
std::string CheckTlsCredentials(const TlsCredentials& credentials,
                                std::chrono::system_clock::time_point now) {
    const Certificate certificate = ImportCertificate(credentials.certificatePem);
    if (!certificate) return "The certificate is not a PEM certificate.";
    const PrivateKey key = ImportKey(credentials.keyPem);
    if (!key) return "The key is not a PEM private key (an encrypted key must be decrypted first).";
    const std::string certificateKey = KeyId(certificate.get());
    // An empty certificate id counts as a mismatch even if the key's id is also empty.
    if (certificateKey.empty() || certificateKey != KeyId(key.get())) {
        return "The key does not match the certificate.";
    }
    // GnuTLS returns -1 for a time it cannot read, and that bound is then not checked. Both
    // comparisons are strict, so a certificate is accepted at exactly its activation or expiration
    // second.
    const std::time_t at = std::chrono::system_clock::to_time_t(now);
    const std::time_t from = gnutls_x509_crt_get_activation_time(certificate.get());
    const std::time_t until = gnutls_x509_crt_get_expiration_time(certificate.get());
    if (from != -1 && at < from)
        return "The certificate is not valid before " + UtcText(from) + ".";
    if (until != -1 && at > until) return "The certificate expired on " + UtcText(until) + ".";
    return {};
}

// A field that cannot be read is left empty instead of failing the whole summary. Only a
// certificate that does not parse gives nullopt.
std::optional<CertificateSummary> SummarizeCertificate(const std::string& certificatePem) {
    const Certificate certificate = ImportCertificate(certificatePem);
    if (!certificate) return std::nullopt;
    CertificateSummary summary;
    gnutls_datum_t subject{};
    if (gnutls_x509_crt_get_dn3(certificate.get(), &subject, 0) >= 0) {
        summary.subject = Exported(subject);
    }
    // Walks alternative names by index until GnuTLS reports none left, or after index 64. A name
    // longer than 256 bytes comes back as a negative error and is skipped, like email and URI
    // names.
    for (unsigned i = 0;; ++i) {
        std::array<char, 256> name{};
        std::size_t size = name.size();
        const int type =
            gnutls_x509_crt_get_subject_alt_name(certificate.get(), i, name.data(), &size, nullptr);
        if (type == GNUTLS_E_REQUESTED_DATA_NOT_AVAILABLE || i > 64) break;
        if (type == GNUTLS_SAN_DNSNAME) {
            summary.alternativeNames.emplace_back(name.data(), size);
        } else if (type == GNUTLS_SAN_IPADDRESS && (size == 4 || size == 16)) {
            std::array<char, INET6_ADDRSTRLEN> text{};
            inet_ntop(size == 4 ? AF_INET : AF_INET6, name.data(), text.data(), text.size());
            summary.alternativeNames.emplace_back(text.data());
        }
    }
    summary.notAfter = UtcText(gnutls_x509_crt_get_expiration_time(certificate.get()));
    // SHA-256 gives 32 bytes, which HexPairs turns into 95 characters: 64 hex digits and 31
    // colons.
    std::array<unsigned char, 32> digest{};
    std::size_t size = digest.size();
    if (gnutls_x509_crt_get_fingerprint(certificate.get(), GNUTLS_DIG_SHA256, digest.data(),
                                        &size) >= 0) {
        summary.fingerprint = HexPairs(digest.data(), size);
    }
    return summary;
}

}  // namespace halyard
