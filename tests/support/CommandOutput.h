#pragma once

#include <stdio.h>

#include <optional>
#include <string>

namespace halyard::test {

// What a shell command prints on stdout; nothing when it cannot be started or
// exits with a status other than 0.
inline std::optional<std::string> CommandOutput(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    if (::pclose(pipe) != 0) return std::nullopt;
    return output;
}

}  // namespace halyard::test
