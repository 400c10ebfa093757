/*
 * Registers the history and compare subcommands on the CLI11 app. Each subcommand's options are
 * parsed into a shared options object. Its callback, which CLI11 runs when that subcommand was
 * given, only stores an action; that action builds HistoryCommands and runs the command later.
 * context and action are captured by reference, so both must outlive the app and the stored
 * action.
 */
#include <memory>
#include <string>

#include "cli/CliContext.h"
#include "cli/CommandLine.h"
#include "cli/HistoryCommands.h"

namespace halyard::cli {

void AddHistoryCommands(CLI::App& app, CliContext& context, Action& action) {
    // Shared so the options outlive this function: the callback and the action each hold a copy of
    // the pointer.
    auto history = std::make_shared<HistoryOptions>();
    CLI::App* list = app.add_subcommand(
        "history",
        "List the reads kept of a device, newest first: ID, when, operation, path, rows,\n"
        "and whether the read finished. --max-size and --max-age set the history's limits\n"
        "(every device's; the oldest reads go first)");
    list->add_option("DEVICE", history->device, "Stored device name, or a device identity");
    list->add_option("--path", history->path, "Only the reads of this PATH");
    list->add_option("--format", history->format, "table|csv|json")
        ->check(CLI::IsMember({"table", "csv", "json"}))
        ->capture_default_str();
    // The range is in MiB, from 1 up to 1048576.
    list->add_option("--max-size", history->maxMiB, "Keep at most this many MIB of reads (500)")
        ->check(CLI::Range(1, 1 << 20));
    list->add_option("--max-age", history->maxDays, "Keep reads this many DAYS (730; 0: no limit)")
        ->check(CLI::NonNegativeNumber);
    list->callback([&context, &action, history] {
        action = [&context, history] { return HistoryCommands(context).history(*history); };
    });

    auto compare = std::make_shared<CompareOptionsCli>();
    CLI::App* command = app.add_subcommand(
        "compare",
        "Print what changed between two reads of a device (default: the last two reads of\n"
        "its last path, or of --path), or between two exported files; exit status 0 when\n"
        "nothing changed, 1 when something did");
    command->add_option("DEVICE", compare->device, "Stored device name, or a device identity");
    // Zero, one or two IDs; HistoryCommands::compare decides how each count picks the reads.
    command->add_option("READS", compare->reads, "READ_A [READ_B]: IDs from history")
        ->expected(0, 2);
    command->add_option("--path", compare->path, "Compare the last two reads of this PATH");
    // Takes exactly two file names.
    command->add_option("--files", compare->files, "Compare two exports A.csv B.csv instead")
        ->expected(2);
    command->add_option("--format", compare->format, "table|csv|tsv|json")
        ->check(CLI::IsMember({"table", "csv", "tsv", "json"}))
        ->capture_default_str();
    command->add_flag("--ignore-counters", compare->ignoreCounters,
                      "Leave out counters, uptimes and clocks (values that change by themselves)");
    command->add_flag("--unchanged", compare->unchanged, "List the unchanged parameters too");
    command->callback([&context, &action, compare] {
        action = [&context, compare] { return HistoryCommands(context).compare(*compare); };
    });
}

}  // namespace halyard::cli
