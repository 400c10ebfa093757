#pragma once

#include <atomic>
#include <optional>
#include <string>

namespace halyard::cli {

// Questions to the operator on the terminal. halyard-cli uses the controlling
// terminal (/dev/tty); tests substitute scripted answers.
class Prompter {
  public:
    virtual ~Prompter() = default;
    // Shows text (a credential request's message, for example) as it is.
    virtual void show(const std::string& text) = 0;
    // One line typed after `prompt`, without its line end. With echo false the
    // typing is not shown. nullopt at the end of input, on a failure, or once
    // `cancel` is set while waiting.
    virtual std::optional<std::string> readLine(const std::string& prompt, bool echo,
                                                const std::atomic<bool>& cancel) = 0;
};

}  // namespace halyard::cli
