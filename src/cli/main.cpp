// halyard-cli: Halyard's operations from a terminal or a script.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "cli/CliContext.h"
#include "cli/ExitCodes.h"
#include "cli/Interrupt.h"
#include "cli/SignalWatcher.h"
#include "cli/TerminalPrompter.h"
#include "session/HeapTuning.h"
#include "session/SessionLogs.h"
#include "store/SettingsRegistry.h"

int main(int argc, char** argv) {
    using namespace halyard;
    KeepHeapForLargeReplies();
    cli::Interrupt interrupt;
    // Before any other thread exists, so Ctrl-C reaches the watcher alone.
    cli::SignalWatcher watcher(interrupt);

    cli::TerminalPrompter terminal;
    const bool interactive = ::isatty(STDIN_FILENO) && cli::TerminalPrompter::available();
    const char* loopback = std::getenv("HALYARD_LOOPBACK_ONLY");

    cli::CliContext context{std::cout, std::cerr, std::cin, interrupt};
    context.prompter = interactive ? &terminal : nullptr;
    context.stdoutIsTerminal = ::isatty(STDOUT_FILENO);
    context.stderrIsTerminal = ::isatty(STDERR_FILENO);
    context.settingsPath = SettingsRegistry::defaultPath();
    context.logFolder = SessionLogs::defaultFolder();
    context.loopbackOnly = loopback && std::strcmp(loopback, "1") == 0;

    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int code = cli::RunCli(args, context);
    // Results that never reached their file or pipe (a full disk, say) are
    // no success, whatever the command itself did.
    if (!std::cout.flush()) {
        std::cerr << "Error: Standard output could not be written." << std::endl;
        return code == cli::kExitSuccess ? cli::kExitOutput : code;
    }
    return code;
}
