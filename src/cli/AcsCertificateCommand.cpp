/*
 * Implements the acs-certificate command over the certificate pair kept in the log folder. run
 * takes the pair from one of three sources: the operator's own files, a renewal, or the stored
 * pair made on first use. It then either exports the certificate or shows its summary. Status
 * messages go to standard error, so standard output holds only the summary or the exported PEM.
 * AcsCertificateSource gives other commands a callback that loads or creates the same pair.
 */
#include "cli/AcsCertificateCommand.h"

#include <ostream>

#include "cli/CliContext.h"
#include "cli/DeviceStore.h"
#include "cli/ExitCodes.h"
#include "session/AcsCertificateFiles.h"
#include "session/LocalAddress.h"
#include "store/DeviceProfileStore.h"
#include "util/ReplaceFile.h"

namespace halyard::cli {

namespace {

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    // For example {"a", "b", "c"} gives "a, b, c", and an empty list gives "".
    for (const std::string& text : texts) joined += (joined.empty() ? "" : ", ") + text;
    return joined;
}

}  // namespace

std::function<std::optional<TlsCredentials>(std::string* error)> AcsCertificateSource(
    const CliContext& context) {
    // Only the folder path is captured, by copy, so the callback does not keep the context.
    return [folder = context.logFolder](std::string* error) {
        return AcsCertificateFiles(folder).loadOrCreate(error);
    };
}

int AcsCertificateCommand::run(const AcsCertificateOptions& options) {
    const AcsCertificateFiles files(context_.logFolder);
    std::string error;
    std::optional<TlsCredentials> credentials;
    if (!options.ownCertificate.empty()) {
        // A failed check of the given files is a usage error, and nothing is loaded. The message
        // is the reason useOwn reported.
        if (!files.useOwn(options.ownCertificate, options.ownKey, &error)) {
            context_.err << "Error: " << error << std::endl;
            return kExitUsage;
        }
        context_.err << "HTTPS devices are now served with " << options.ownCertificate << "."
                     << std::endl;
        // The pair is read back from the folder after installing, so what is shown or exported is
        // what was stored.
        credentials = files.load(&error);
    } else if (options.renew) {
        credentials = files.renew(&error);
        if (credentials) {
            context_.err << "A new certificate was made: devices that trusted the old one must "
                            "be given this one."
                         << std::endl;
        }
    } else {
        // This first load only tells whether a pair already existed, so the note about a new
        // certificate appears only when loadOrCreate had to make one.
        const bool existed = files.load(&error).has_value();
        credentials = files.loadOrCreate(&error);
        if (credentials && !existed) context_.err << "A new certificate was made." << std::endl;
    }
    if (!credentials) {
        context_.err << "Error: " << error << std::endl;
        // Any failure to obtain a pair is a store error, whether it came from renew, loadOrCreate
        // or the read-back.
        return kExitStore;
    }
    // With --export, only the export happens and no summary is printed.
    if (!options.exportFile.empty()) return exportTo(options.exportFile, *credentials);
    return show(*credentials);
}

int AcsCertificateCommand::show(const TlsCredentials& credentials) {
    const std::optional<CertificateSummary> summary =
        SummarizeCertificate(credentials.certificatePem);
    // A stored PEM that cannot be parsed counts as a store error, not a usage error.
    if (!summary) {
        context_.err << "Error: the stored certificate cannot be read." << std::endl;
        return kExitStore;
    }
    const AcsCertificateFiles files(context_.logFolder);
    std::ostream& out = context_.out;
    out << "Certificate: " << files.certificatePath().string() << "\n"
        << "Subject: " << summary->subject << "\n"
        << "Names: " << Joined(summary->alternativeNames) << "\n"
        << "Valid until: " << summary->notAfter << "\n"
        << "SHA-256 fingerprint: " << summary->fingerprint << "\n";
    // The URL each HTTPS device is to be given, as the operator types it in.
    try {
        DeviceStore store(context_.settingsPath);
        std::string host = context_.loopbackOnly ? "127.0.0.1" : FindLocalAddress();
        if (host.empty()) host = "127.0.0.1";
        for (const std::string& name : store.profiles().listDeviceNames()) {
            const DeviceProfile profile = store.profiles().readDeviceProfile(name);
            if (profile.ACSScheme != kAcsSchemeHttps) continue;
            out << "ACS URL for " << name << ": https://" << host << ":" << profile.ACSPort
                << profile.ACSPath << "\n";
        }
    } catch (const std::exception&) {
        // The certificate is shown all the same; the device list is a help.
    }
    out.flush();
    // A failed write to standard output shows in the stream state after the flush and gives the
    // output exit code.
    return out ? kExitSuccess : kExitOutput;
}

int AcsCertificateCommand::exportTo(const std::string& file, const TlsCredentials& credentials) {
    // "-" writes just the PEM to standard output, with no message, so it can be piped.
    if (file == "-") {
        context_.out << credentials.certificatePem;
        context_.out.flush();
        return context_.out ? kExitSuccess : kExitOutput;
    }
    // Only the certificate: the key never leaves the state folder.
    std::string error;
    // A file that cannot be written is an output error, not a store error.
    if (!ReplaceFile(file, credentials.certificatePem, std::nullopt, &error)) {
        context_.err << "Error: " << error << std::endl;
        return kExitOutput;
    }
    // The confirmation goes to standard error, keeping standard output empty.
    context_.err << "Certificate written to " << file << "." << std::endl;
    return kExitSuccess;
}

}  // namespace halyard::cli
