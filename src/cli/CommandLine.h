#pragma once

#include <CLI/CLI.hpp>
#include <functional>

namespace halyard::cli {

struct CliContext;

// The command chosen on the command line, run once parsing has succeeded.
using Action = std::function<int()>;

// Each adds its subcommands to `app`; the one that is parsed sets `action`.
void AddDeviceCommands(CLI::App& app, CliContext& context, Action& action);
void AddOperationCommands(CLI::App& app, CliContext& context, Action& action);
void AddLogsCommand(CLI::App& app, CliContext& context, Action& action);
void AddAcsCertificateCommand(CLI::App& app, CliContext& context, Action& action);
void AddHeardCommands(CLI::App& app, CliContext& context, Action& action);
void AddHistoryCommands(CLI::App& app, CliContext& context, Action& action);

}  // namespace halyard::cli
