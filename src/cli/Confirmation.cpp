/*
 * Asks the operator to confirm a reboot or factory reset before anything is sent, unless --yes was
 * given, and turns each way of not going ahead into an exit code.
 */
#include "cli/Confirmation.h"

#include <ostream>

#include "cli/CliContext.h"
#include "cli/ExitCodes.h"
#include "util/AsciiCase.h"

namespace halyard::cli {

bool ConfirmAction(CliContext& context, bool yes, int* exitCode) {
    if (yes) return true;
    if (!context.prompter) {
        context.err << "Error: " << kConfirmAction
                    << " There is no terminal to ask on: add --yes to go ahead." << std::endl;
        *exitCode = kExitUsage;
        return false;
    }
    // The claim is held while the question is open, and the read watches the interrupt's flag;
    // raised() below then tells Ctrl-C apart from a refusal.
    const auto claim = context.interrupt.claim();
    const auto answer = context.prompter->readLine(std::string(kConfirmAction) + " [y/N] ", true,
                                                   context.interrupt.flag());
    if (answer) {
        // Letter case is folded, so "Y" or "Yes" also go ahead; an empty line or no line at all
        // does not.
        const std::string word = FoldAsciiCase(*answer);
        if (word == "y" || word == "yes") return true;
    }
    if (context.interrupt.raised()) {
        *exitCode = kExitInterrupted;
    } else {
        context.err << "Nothing was sent." << std::endl;
        *exitCode = kExitUsage;
    }
    return false;
}

}  // namespace halyard::cli
