#pragma once

#include <string>
#include <vector>

namespace halyard::cli {

struct CliContext;

// halyard-cli's whole command line: parses `args` (without the program
// name), runs the command and returns its exit code. Usage errors print
// CLI11's message and return 2; a settings store that cannot be used prints
// "Error: " and the reason and returns 5.
int RunCli(const std::vector<std::string>& args, CliContext& context);

}  // namespace halyard::cli
