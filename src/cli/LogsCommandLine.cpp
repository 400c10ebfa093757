/*
 * Registers the logs subcommand, whose parse callback only stores an action that runs LogsCommand
 * later; both flags write into a shared Which that stays alive in the callback and the action
 * after this function returns.
 */
#include <memory>

#include "cli/CliContext.h"
#include "cli/CommandLine.h"
#include "cli/LogsCommand.h"

namespace halyard::cli {

void AddLogsCommand(CLI::App& app, CliContext& context, Action& action) {
    struct Which {
        bool connection = false, operation = false;
    };
    auto which = std::make_shared<Which>();
    CLI::App* logs = app.add_subcommand(
        "logs", "Print the logs of the last session (both unless one is asked for)");
    auto* connection =
        logs->add_flag("--connection", which->connection, "Only the connection request's log");
    // The flags exclude each other, so run never sees both set; neither set prints both logs.
    logs->add_flag("--operation", which->operation, "Only the CWMP session's log")
        ->excludes(connection);
    logs->callback([&context, &action, which] {
        action = [&context, which] {
            return LogsCommand(context).run(which->connection, which->operation);
        };
    });
}

}  // namespace halyard::cli
