#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <string>

#include "cli/CliContext.h"
#include "cli/CommandLine.h"
#include "cli/OperationCommand.h"

namespace halyard::cli {

// What every operation command parses, kept alive by the subcommand's callback.
struct OperationArgs {
    std::string device;
    SessionOptions session;
    std::string format;
    std::string dataModel;
};

// DEVICE and the session options. --timeout (or --session-timeout) is the
// session limit in seconds on every operation; the ping's and the
// traceroute's own per-try limit is their --try-timeout.
void AddSessionOptions(CLI::App* command, OperationArgs& args);

// The options as parsed, with what the environment adds.
SessionOptions Resolve(const OperationArgs& args, const CliContext& context);

// Registers `command` so that, once parsed, it runs the request `build` makes.
template <class Build>
void OnParsed(CLI::App* command, CliContext& context, Action& action,
              std::shared_ptr<OperationArgs> args, Build build, bool printResults = true) {
    command->callback([&context, &action, args, build, printResults] {
        action = [&context, args, build, printResults] {
            return OperationCommand(context).run(args->device, build(), Resolve(*args, context),
                                                 printResults);
        };
    });
}

// A command that asks before it runs (--yes skips the question). `check`,
// when given, runs first and may end the command with its exit code.
void AddDeviceAction(CLI::App& app, CliContext& context, Action& action, const char* name,
                     const char* help, std::function<OperationRequest()> make,
                     std::function<bool(int* code)> check = {});

// The object, attribute, method, schedule and traceroute commands.
void AddRpcCommands(CLI::App& app, CliContext& context, Action& action);

}  // namespace halyard::cli
