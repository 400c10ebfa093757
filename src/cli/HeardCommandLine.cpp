/*
 * Declares "heard", which lists the devices recorded as heard, and "listen", which answers Informs
 * until stopped. Both fill heap-held options that their callbacks hand to a HeardCommands Action,
 * which runs once parsing has finished.
 */
#include <memory>
#include <string>

#include "cli/CliContext.h"
#include "cli/CommandLine.h"
#include "cli/HeardCommands.h"

namespace halyard::cli {

void AddHeardCommands(CLI::App& app, CliContext& context, Action& action) {
    // Starts as "table", so the default shown in help and used without --format is "table".
    auto format = std::make_shared<std::string>("table");
    CLI::App* heard = app.add_subcommand(
        "heard",
        "List the devices that informed on an ACS port, newest first: identity\n"
        "(OUI-ProductClass-SerialNumber), manufacturer, address, when last seen and which\n"
        "stored device pinned it; csv and json give every column");
    heard->add_option("--format", *format, "table|csv|json")
        ->check(CLI::IsMember({"table", "csv", "json"}))
        ->capture_default_str();
    heard->callback([&context, &action, format] {
        action = [&context, format] { return HeardCommands(context).list(*format); };
    });

    // On the heap because the options bind into it and the callback and Action keep copies after
    // this function returns.
    auto options = std::make_shared<ListenOptions>();
    auto listenFormat = std::make_shared<std::string>("table");
    CLI::App* listen = app.add_subcommand(
        "listen",
        "Only listen: answer every device that informs (InformResponse, then the end of its\n"
        "session), record it among the devices heard and print one line per Inform as it\n"
        "comes, until Ctrl-C or --duration. Nothing is asked of any device.");
    listen->add_option("--acs-port", options->acsPort, "Port to listen on")->capture_default_str();
    listen->add_option("--acs-path", options->acsPath,
                       "URL path to listen on, starting with / (default: any path)");
    listen
        ->add_option("--duration", options->durationSeconds,
                     "Stop after this many SECONDS (0: until Ctrl-C)")
        ->capture_default_str();
    listen->add_option("--format", *listenFormat, "table|json (json: one object a line)")
        ->check(CLI::IsMember({"table", "json"}))
        ->capture_default_str();
    // The empty group hides this flag from the help text, but it can still be given.
    listen->add_flag("--loopback-only", options->loopbackOnly)->group("");
    listen->callback([&context, &action, options, listenFormat] {
        // The chosen format is turned into the json flag when "listen" is parsed; all other
        // ListenOptions fields are written directly by their options.
        options->json = *listenFormat == "json";
        action = [&context, options] { return HeardCommands(context).listen(*options); };
    });
}

}  // namespace halyard::cli
