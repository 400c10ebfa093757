/*
 * Keeps the HTTPS certificate and key for the ACS port as a pair of files in one folder.
 * loadOrCreate calls load; when neither file exists it leaves the error empty, and renew then
 * makes a self-signed pair for LocalHostNames and the local addresses and saves it through store.
 * useOwn reads the operator's files, checks them and saves them the same way. fingerprint reads
 * the stored certificate through load, and when nothing can be read it returns empty text.
 */
#include "session/AcsCertificateFiles.h"

#include <fcntl.h>
#include <netdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "session/LocalAddress.h"
#include "util/ReplaceFile.h"
#include "util/XdgPaths.h"

namespace halyard {

namespace {

// PEM files are small; anything far larger is not one.
constexpr std::size_t kMostPemBytes = 1024 * 1024;

// Reads a small file whole; false with a sentence naming the file.
bool ReadSmallFile(const std::filesystem::path& file, std::string* text, std::string* error) {
    // O_CLOEXEC keeps the descriptor from passing into any program started while the file is open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = file.string() + " cannot be read: " + std::strerror(errno) + ".";
        return false;
    }
    text->clear();
    std::array<char, 8192> buffer{};
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
        text->append(buffer.data(), static_cast<std::size_t>(got));
        // Reading stops once past kMostPemBytes, so at most 1 MiB plus one 8192-byte chunk is held
        // before the size error below.
        if (text->size() > kMostPemBytes) break;
    }
    // errno is saved before close, because close may overwrite it.
    const int readError = got < 0 ? errno : 0;
    ::close(fd);
    if (readError != 0) {
        *error = file.string() + " cannot be read: " + std::strerror(readError) + ".";
        return false;
    }
    if (text->size() > kMostPemBytes) {
        *error = file.string() + " is too large to be a PEM file.";
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> LocalHostNames() {
    std::vector<std::string> names;
    std::array<char, 256> host{};
    // The zeroed buffer and size − 1 leave a terminating zero even if a long name is truncated. If
    // gethostname fails, the list holds only "localhost".
    if (::gethostname(host.data(), host.size() - 1) == 0 && host[0] != '\0') {
        names.emplace_back(host.data());
        addrinfo hints{};
        hints.ai_flags = AI_CANONNAME;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.data(), nullptr, &hints, &found) == 0) {
            // The canonical name is added only when it differs from the plain host name, so an
            // already qualified name appears once.
            if (found && found->ai_canonname && names.front() != found->ai_canonname) {
                names.emplace_back(found->ai_canonname);
            }
            ::freeaddrinfo(found);
        }
    }
    // "localhost" is appended unless the host name already is exactly that.
    if (std::find(names.begin(), names.end(), "localhost") == names.end()) {
        names.emplace_back("localhost");
    }
    return names;
}

AcsCertificateFiles::AcsCertificateFiles(std::filesystem::path folder)
    : folder_(std::move(folder)) {}

std::filesystem::path AcsCertificateFiles::defaultFolder() { return HalyardStateFolder(); }

std::optional<TlsCredentials> AcsCertificateFiles::load(std::string* error) const {
    std::error_code missing;
    // Only when neither file exists is this "none", with the error cleared. If just one is
    // present, reading the other fails with an error. An exists() that fails counts as not
    // existing.
    if (!std::filesystem::exists(certificatePath(), missing) &&
        !std::filesystem::exists(keyPath(), missing)) {
        error->clear();
        return std::nullopt;
    }
    TlsCredentials credentials;
    if (!ReadSmallFile(certificatePath(), &credentials.certificatePem, error) ||
        !ReadSmallFile(keyPath(), &credentials.keyPem, error)) {
        return std::nullopt;
    }
    return credentials;
}

std::optional<TlsCredentials> AcsCertificateFiles::loadOrCreate(std::string* error) const {
    std::optional<TlsCredentials> credentials = load(error);
    if (!credentials) {
        // A non-empty error means the files exist but could not be read; making a new pair then
        // would replace them.
        if (!error->empty()) return std::nullopt;
        return renew(error);
    }
    // Files that were read are checked against the current time, so an expired certificate or
    // mismatched key stops the run instead of being served.
    if (const std::string problem =
            CheckTlsCredentials(*credentials, std::chrono::system_clock::now());
        !problem.empty()) {
        *error = "The ACS certificate " + certificatePath().string() +
                 " cannot be used: " + problem +
                 " Renew it (halyard-cli acs-certificate --renew) or name another.";
        return std::nullopt;
    }
    return credentials;
}

std::string AcsCertificateFiles::fingerprint() const {
    std::string error;
    const std::optional<TlsCredentials> credentials = load(&error);
    // The reason for the failure is discarded; the caller only sees an empty fingerprint.
    if (!credentials) return {};
    const std::optional<CertificateSummary> summary =
        SummarizeCertificate(credentials->certificatePem);
    return summary ? summary->fingerprint : std::string();
}

std::optional<TlsCredentials> AcsCertificateFiles::renew(std::string* error) const {
    std::optional<TlsCredentials> credentials =
        MakeSelfSignedCertificate(LocalHostNames(), LocalAddresses(), kYearsValid, error);
    if (!credentials) {
        *error = "No ACS certificate could be made: " + *error + ".";
        return std::nullopt;
    }
    if (!store(*credentials, error)) return std::nullopt;
    return credentials;
}

bool AcsCertificateFiles::useOwn(const std::filesystem::path& certificate,
                                 const std::filesystem::path& key, std::string* error) const {
    TlsCredentials credentials;
    // The files are read with the same size limit as stored ones, and nothing is written until
    // both have been read and checked.
    if (!ReadSmallFile(certificate, &credentials.certificatePem, error) ||
        !ReadSmallFile(key, &credentials.keyPem, error)) {
        return false;
    }
    if (const std::string problem =
            CheckTlsCredentials(credentials, std::chrono::system_clock::now());
        !problem.empty()) {
        *error = problem;
        return false;
    }
    return store(credentials, error);
}

// The key first: a certificate never stands beside a key it does not match
// for longer than the two renames take.
bool AcsCertificateFiles::store(const TlsCredentials& credentials, std::string* error) const {
    // The folder is made before either file is written. If the key write then fails, the
    // certificate file is left untouched.
    if (std::error_code made; !CreatePrivateFolders(folder_, made)) {
        *error =
            "The folder " + folder_.string() + " could not be created: " + made.message() + ".";
        return false;
    }
    return ReplaceFile(keyPath(), credentials.keyPem, 0600, error) &&
           ReplaceFile(certificatePath(), credentials.certificatePem, 0600, error);
}

}  // namespace halyard
