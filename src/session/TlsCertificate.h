#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace halyard {

// A certificate and its private key, as PEM texts.
struct TlsCredentials {
    std::string certificatePem;
    std::string keyPem;
};

// What an operator checks a certificate by.
struct CertificateSummary {
    std::string subject;
    std::vector<std::string> alternativeNames;  // DNS names and IP addresses
    std::string notAfter;                       // "2031-12-14 18:40 UTC"
    std::string fingerprint;                    // SHA-256, "AB:CD:..."
};

// A fresh ECDSA P-256 key and a certificate it signs itself, for the DNS
// `names` and the IP `addresses` (literals; others are skipped), valid from an
// hour ago for `years`. nullopt with *error when GnuTLS cannot make them.
std::optional<TlsCredentials> MakeSelfSignedCertificate(const std::vector<std::string>& names,
                                                        const std::vector<std::string>& addresses,
                                                        int years, std::string* error);

// Empty when the pair can serve at `now`; otherwise why not, in a sentence:
// a text that is not a PEM certificate or key, a key that does not match the
// certificate, a certificate not yet or no longer valid.
std::string CheckTlsCredentials(const TlsCredentials& credentials,
                                std::chrono::system_clock::time_point now);

// nullopt when the text is no PEM certificate.
std::optional<CertificateSummary> SummarizeCertificate(const std::string& certificatePem);

}  // namespace halyard
