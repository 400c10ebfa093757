#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace halyard {

// Answers `halyard --help` and `halyard --version` on `out` without opening
// a window (so they work without a display) and returns the exit code; for
// any other command line returns nothing and the window opens. Other words
// are left to Qt ("-platform offscreen") and to the single running copy
// ("service"). `args` is the whole command line, program name first.
std::optional<int> AnswerInformationOptions(const std::vector<std::string>& args,
                                            std::ostream& out);

}  // namespace halyard
