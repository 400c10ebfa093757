#include "util/XdgPaths.h"

#include <cstdlib>

namespace halyard {

std::filesystem::path XdgBaseFolder(const char* variable, const char* fallbackBelowHome) {
    if (const char* value = std::getenv(variable); value && *value == '/') return value;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / fallbackBelowHome;
}

std::filesystem::path HalyardConfigFolder() {
    return XdgBaseFolder("XDG_CONFIG_HOME", ".config") / "Corvane" / "Halyard";
}

std::filesystem::path HalyardStateFolder() {
    return XdgBaseFolder("XDG_STATE_HOME", ".local/state") / "Corvane" / "Halyard";
}

}  // namespace halyard
