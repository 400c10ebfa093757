#pragma once

#include <filesystem>
#include <iosfwd>

#include "cli/Interrupt.h"
#include "cli/Prompter.h"

namespace halyard::cli {

// Everything a command touches outside itself, so tests run commands
// in-process with string streams, scripted prompts and folders of their own.
struct CliContext {
    CliContext(std::ostream& outStream, std::ostream& errStream, std::istream& inStream,
               Interrupt& interruptFlag)
        : out(outStream), err(errStream), in(inStream), interrupt(interruptFlag) {}

    std::ostream& out;
    std::ostream& err;
    std::istream& in;  // read only by the --...-password-stdin options
    Interrupt& interrupt;
    // Null when there is no terminal to ask on: prompts count as cancelled and
    // confirmations are refused unless --yes was given.
    Prompter* prompter = nullptr;
    bool stdoutIsTerminal = false;
    // Progress lines are drawn only on a terminal; otherwise standard error
    // carries errors alone.
    bool stderrIsTerminal = false;
    std::filesystem::path settingsPath;  // SettingsRegistry::defaultPath() in the program
    std::filesystem::path logFolder;     // SessionLogs::defaultFolder() in the program
    // HALYARD_LOOPBACK_ONLY=1 in the environment: listen on 127.0.0.1 only.
    bool loopbackOnly = false;
};

}  // namespace halyard::cli
