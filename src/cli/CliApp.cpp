/*
 * Builds the whole command line, parses it and runs the chosen command. Each Add...Command(s) call
 * registers subcommands whose callbacks fill the one shared Action. Parsing decides what to run,
 * and the action runs only after parsing succeeded. Exit codes come from two places: CLI11 parse
 * errors, and a SettingsError thrown while the action runs.
 */
#include "cli/CliApp.h"

#include <algorithm>
#include <ostream>

#include "HalyardProject.h"
#include "cli/CliContext.h"
#include "cli/CommandLine.h"
#include "cli/ExitCodes.h"
#include "store/SettingsRegistry.h"

namespace halyard::cli {

namespace {

constexpr const char* kDescription =
    "halyard-cli: Halyard's operations without a window. It uses the same stored devices,\n"
    "the same session logs and the same engine as the desktop program.";

constexpr const char* kFooter =
    "Exit codes:\n"
    "  0    success\n"
    "  1    the device answered with a fault (\"Fault: ...\" on standard error),\n"
    "       reported a failed transfer, or kept presenting wrong ACS credentials;\n"
    "       for compare: the two reads differ\n"
    "  2    usage error, unknown device, or an action not confirmed\n"
    "  3    the connection request failed (\"Error: \" and the status text), the ACS\n"
    "       port could not be bound, another operation is running, or the device sent\n"
    "       more than one run takes\n"
    "  4    no answer within --timeout, or stopped with Ctrl-C (the logs say so; the rows\n"
    "       received until then are printed all the same)\n"
    "  5    the settings store cannot be opened or written\n"
    "  6    the session ended before the operation was done\n"
    "  7    standard output could not be written\n"
    "  130  Ctrl-C outside an operation\n"
    "\n"
    "Standard output carries the rows, a success message, or for add-object the new\n"
    "instance number alone (its message then goes to standard error).\n"
    "\n"
    "Every read (get, stats, get-attributes) is kept in history.sqlite beside the settings;\n"
    "history lists them and compare shows what changed.\n"
    "\n"
    "Settings: $XDG_CONFIG_HOME/Corvane/Halyard/settings.sqlite; logs of the last session:\n"
    "$XDG_STATE_HOME/Corvane/Halyard/ (the desktop program's own).\n"
    "HALYARD_LOOPBACK_ONLY=1 makes operations listen on 127.0.0.1 only (tests and demos\n"
    "with a simulated device on this computer).\n";

}  // namespace

int RunCli(const std::vector<std::string>& args, CliContext& context) {
    CLI::App app(kDescription, "halyard-cli");
    app.footer(kFooter);
    app.set_version_flag("--version", std::string("halyard-cli ") + kHalyardVersion,
                         "Print the version and exit");
    // Exactly one subcommand is required; none, or a second one, is a parse error and gives the
    // usage code.
    app.require_subcommand(1);
    Action action;
    AddDeviceCommands(app, context, action);
    AddOperationCommands(app, context, action);
    AddLogsCommand(app, context, action);
    AddAcsCertificateCommand(app, context, action);
    AddHeardCommands(app, context, action);
    AddHistoryCommands(app, context, action);

    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        // CLI11's parse of a vector consumes arguments from the back, so the list is reversed
        // first. For example {"get", "dev1"} is passed as {"dev1", "get"}.
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        // app.exit prints the help, the version or the error to the given streams. Its zero code
        // for help and --version stays success, and every other parse error becomes the usage
        // code.
        const int code = app.exit(error, context.out, context.err);
        return code == 0 ? kExitSuccess : kExitUsage;
    }
    // Parsing succeeded but no subcommand callback set an action, so the usage code is returned.
    if (!action) return kExitUsage;
    try {
        return action();
    } catch (const SettingsError& error) {
        context.err << "Error: " << error.what() << std::endl;
        return kExitStore;
    }
}

}  // namespace halyard::cli
