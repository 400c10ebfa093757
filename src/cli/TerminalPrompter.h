#pragma once

#include "cli/Prompter.h"

namespace halyard::cli {

// Asks on the controlling terminal (/dev/tty), so prompts work while standard
// input and output are redirected. A password is read with echo switched off
// (termios) and the terminal's settings are put back however the read ends.
class TerminalPrompter : public Prompter {
  public:
    // True when this process has a controlling terminal to ask on.
    static bool available();

    void show(const std::string& text) override;
    std::optional<std::string> readLine(const std::string& prompt, bool echo,
                                        const std::atomic<bool>& cancel) override;
};

}  // namespace halyard::cli
