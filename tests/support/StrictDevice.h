#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

namespace halyard::test {

struct StrictDeviceRun {
    int status = -1;     // its exit status; -1 when it did not run or end
    std::string output;  // the RPCs it read, one a line, then how it ended
};

// strict_device.py against `url`: a device with Python's strict XML stack
// and, for an https:// URL, its TLS stack checking the certificate in `caFile`.
inline StrictDeviceRun RunStrictDevice(const std::string& url, const std::string& caFile = {}) {
    const auto script =
        std::filesystem::path(HALYARD_FIXTURES).parent_path() / "support" / "strict_device.py";
    std::string command = "python3 '" + script.string() + "' '" + url + "'";
    if (!caFile.empty()) command += " '" + caFile + "'";
    command += " 2>&1";
    StrictDeviceRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = ::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace halyard::test
