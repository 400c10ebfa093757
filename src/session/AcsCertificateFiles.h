#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "session/TlsCertificate.h"

namespace halyard {

// The certificate and key the ACS port serves HTTPS with, kept in one folder
// (Halyard's private state folder) as acs-certificate.pem and acs-key.pem,
// both 0600. Made on first use, self-signed for this computer's names and
// addresses; the operator may renew them or put a pair of their own in.
class AcsCertificateFiles {
  public:
    static constexpr int kYearsValid = 5;

    explicit AcsCertificateFiles(std::filesystem::path folder = defaultFolder());
    static std::filesystem::path defaultFolder();

    std::filesystem::path certificatePath() const { return folder_ / "acs-certificate.pem"; }
    std::filesystem::path keyPath() const { return folder_ / "acs-key.pem"; }

    // The pair a run serves with, made first when there is none. nullopt
    // with *error (a sentence) when it cannot be read, made, or cannot serve
    // (an expired certificate of the operator's, a key that does not match).
    std::optional<TlsCredentials> loadOrCreate(std::string* error) const;
    // The stored pair as it is, without making one: nullopt when none.
    std::optional<TlsCredentials> load(std::string* error) const;
    // The stored certificate's SHA-256 fingerprint; empty when there is none
    // (it is made on first use) or it cannot be read.
    std::string fingerprint() const;
    // A new self-signed pair in place of the old.
    std::optional<TlsCredentials> renew(std::string* error) const;
    // The operator's own PEM files, checked, then copied in.
    bool useOwn(const std::filesystem::path& certificate, const std::filesystem::path& key,
                std::string* error) const;

  private:
    bool store(const TlsCredentials& credentials, std::string* error) const;

    std::filesystem::path folder_;
};

// The computer's names a certificate for it should carry: its host name, the
// host name's fully qualified form when it has one, and localhost.
std::vector<std::string> LocalHostNames();

}  // namespace halyard
