#include "cli/LogsCommand.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "cli/CliContext.h"
#include "cli/ExitCodes.h"
#include "cli/TerminalText.h"
#include "session/SessionLogs.h"

namespace halyard::cli {

namespace {

// A missing log (no session yet, or one that never reached that step) prints
// nothing: the viewer shows an empty page for it.
void PrintLog(const std::filesystem::path& file, std::ostream& out, bool terminal) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The operation log holds the device's messages: on a terminal their
        // control characters are shown, not obeyed. Tabs mark detail lines.
        out << (terminal ? Printable(line, true) : line) << '\n';
    }
}

}  // namespace

int LogsCommand::run(bool connection, bool operation) {
    const bool both = connection == operation;
    const SessionLogs logs(context_.logFolder);
    if (logs.logsPredateLastRun()) {
        context_.err << "Note: The last run could not write its logs; these are from an earlier "
                        "session."
                     << std::endl;
    }
    if (connection || both) {
        if (both) context_.out << "== Last Connection Log ==\n";
        PrintLog(logs.connectionLogPath(), context_.out, context_.stdoutIsTerminal);
    }
    if (operation || both) {
        if (both) context_.out << "\n== Last Operation Log ==\n";
        PrintLog(logs.operationLogPath(), context_.out, context_.stdoutIsTerminal);
    }
    context_.out.flush();
    return kExitSuccess;
}

}  // namespace halyard::cli
