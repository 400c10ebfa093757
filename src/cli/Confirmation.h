#pragma once

#include <string>

namespace halyard::cli {

struct CliContext;

// The question the desktop program asks before a reboot or a factory reset.
inline constexpr const char* kConfirmAction =
    "Are you sure you want to perform the selected action?";

// True when the action may go on: --yes was given, or the operator answered
// yes on the terminal. Otherwise *exitCode is set: 2 without a terminal or
// for any other answer, 130 for Ctrl-C at the question.
bool ConfirmAction(CliContext& context, bool yes, int* exitCode);

}  // namespace halyard::cli
