#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/SimOptions.h"

namespace halyard {

// Reads halyard-cpe-sim's command line. Returns nothing when the program
// should end at once; `exitCode` then says how (0 after --help).
std::optional<SimOptions> ParseSimCommandLine(int argc, const char* const* argv, int* exitCode,
                                              std::ostream& out, std::ostream& err);

}  // namespace halyard
