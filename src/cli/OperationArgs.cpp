/*
 * Declares the options every operation subcommand shares and turns the parsed values into
 * SessionOptions. AddSessionOptions binds each option straight into the caller's OperationArgs,
 * which must outlive the parse. Resolve is called later, when the action runs, and layers the
 * environment's loopback setting and the text options over the parsed session options.
 */
#include "cli/OperationArgs.h"

#include "cwmp/DataModelRoot.h"

namespace halyard::cli {

void AddSessionOptions(CLI::App* command, OperationArgs& args) {
    command->add_option("DEVICE", args.device, "Stored device name (letter case is ignored)")
        ->required();
    auto* listenOnly =
        command->add_flag("--listen-only", args.session.listenOnly,
                          "Send no connection request; wait for the device's own next session");
    // needs() makes the parser reject --any-device given without --listen-only.
    command
        ->add_flag("--any-device", args.session.anyDevice,
                   "With --listen-only, for a device with no identity pinned: act on whichever\n"
                   "device informs first, and pin nothing")
        ->needs(listenOnly);
    // The default shown in help is the field's value at this point, 120 seconds unless the caller
    // changed it.
    command
        ->add_option("--timeout,--session-timeout", args.session.timeoutSeconds,
                     "Stop the session after this many SECONDS (0: no limit)")
        ->capture_default_str();
    command->add_flag("--values-by-name", args.session.valuesByName,
                      "Read values by full names, for devices that cannot read a branch by its "
                      "path (the device setting does the same for every run)");
    command
        ->add_option("--data-model", args.dataModel,
                     "Send the statistics views, the default categories, the ping and the\n"
                     "traceroute in this data model this once: auto, tr098 or tr181 (default:\n"
                     "the device setting)")
        ->check(CLI::IsMember({"auto", "tr098", "tr181"}));
    command
        ->add_option("--format", args.format,
                     "Results as table|csv|tsv|json (default: table on a terminal, else csv)")
        ->check(CLI::IsMember({"table", "csv", "tsv", "json"}));
    command->add_flag("--spreadsheet-safe", args.session.spreadsheetSafe,
                      "csv, tsv: write a value starting with =, +, - or @ with a leading ' so a\n"
                      "spreadsheet never runs it as a formula (the output is then not exact)");
    // For tests and demos; HALYARD_LOOPBACK_ONLY=1 does the same.
    command->add_flag("--loopback-only", args.session.loopbackOnly)->group("");
}

SessionOptions Resolve(const OperationArgs& args, const CliContext& context) {
    SessionOptions options = args.session;
    // Either the flag or the context turns loopback on; neither can turn it off.
    options.loopbackOnly = options.loopbackOnly || context.loopbackOnly;
    // An empty text means the option was not given, so the optional stays unset and the terminal
    // or the device setting decides later.
    if (!args.format.empty()) options.format = ParseResultFormat(args.format);
    if (!args.dataModel.empty()) options.dataModel = ParseDataModelSetting(args.dataModel);
    return options;
}

}  // namespace halyard::cli
