/*
 * Registers the acs-certificate subcommand with CLI11. Its flags and options write into one
 * options object held in a shared_ptr. That object outlives this function and is shared by the
 * --use lambda and the action. The subcommand's callback runs only when acs-certificate was
 * chosen, and it sets the action that later runs the command with those options.
 */
#include <memory>

#include "cli/AcsCertificateCommand.h"
#include "cli/CliContext.h"
#include "cli/CommandLine.h"

namespace halyard::cli {

void AddAcsCertificateCommand(CLI::App& app, CliContext& context, Action& action) {
    auto options = std::make_shared<AcsCertificateOptions>();
    CLI::App* command = app.add_subcommand(
        "acs-certificate",
        "The certificate devices with an https:// ACS URL are served with (device set\n"
        "--acs-https yes): made on first use, self-signed for this computer's names and\n"
        "addresses, kept in the state folder. Shows its SHA-256 fingerprint and the ACS\n"
        "URL of each HTTPS device.");
    auto* show = command->add_flag("--show", options->show, "Show the certificate (the default)");
    auto* renew = command->add_flag("--renew", options->renew,
                                    "Make a new key and certificate in place of the old");
    auto* exported = command->add_option(
        "--export", options->exportFile,
        "Write the certificate (never the key) to FILE, for a device to trust; - for standard "
        "output");
    auto* own = command->add_option_function<std::vector<std::string>>(
        "--use",
        [options](const std::vector<std::string>& files) {
            // expected(2) below makes CLI11 require exactly two values, so both at() calls find
            // one. The first value is the certificate and the second is the key.
            options->ownCertificate = files.at(0);
            options->ownKey = files.at(1);
        },
        "Serve with a certificate and key of your own (PEM files CERT KEY), checked and "
        "copied in");
    own->expected(2)->type_name("CERT KEY");
    // Together with the next line, --renew with --use, and --show with any other action, are
    // refused at parse time.
    renew->excludes(own);
    show->excludes(renew)->excludes(exported)->excludes(own);
    command->callback([&context, &action, options] {
        // context is captured by reference and must outlive the action, which RunCli calls after
        // parsing.
        action = [&context, options] { return AcsCertificateCommand(context).run(*options); };
    });
}

}  // namespace halyard::cli
