#pragma once

#include <functional>
#include <optional>
#include <string>

#include "session/TlsCertificate.h"

namespace halyard::cli {

struct CliContext;

struct AcsCertificateOptions {
    bool show = false;  // the default anyway
    bool renew = false;
    std::string exportFile;      // "-": standard output
    std::string ownCertificate;  // with ownKey: the operator's own pair
    std::string ownKey;
};

// The certificate HTTPS devices are served with: shown (made on first use),
// renewed, exported for a device to trust, or replaced by the operator's own.
class AcsCertificateCommand {
  public:
    explicit AcsCertificateCommand(CliContext& context) : context_(context) {}

    int run(const AcsCertificateOptions& options);

  private:
    int show(const TlsCredentials& credentials);
    int exportTo(const std::string& file, const TlsCredentials& credentials);

    CliContext& context_;
};

// Where a run of this program takes its certificate from: the pair in the
// context's state folder, made on first use.
std::function<std::optional<TlsCredentials>(std::string* error)> AcsCertificateSource(
    const CliContext& context);

}  // namespace halyard::cli
