/*
 * Resolves Halyard's config and state folders from the XDG variables, falling back to folders
 * below $HOME. It also creates a folder chain that only the owner can use. CreatePrivateFolders
 * recurses up to the first existing ancestor and calls mkdir for each level on the way back down,
 * so only the levels it makes get mode 0700.
 */
#include "util/XdgPaths.h"

#include <sys/stat.h>

#include <cerrno>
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

bool CreatePrivateFolders(const std::filesystem::path& folder, std::error_code& error) {
    error.clear();
    if (folder.empty() || std::filesystem::is_directory(folder, error)) return true;
    // parent_path() of "/" is "/" again, and this inequality ends the recursion there.
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !CreatePrivateFolders(folder.parent_path(), error)) {
        return false;
    }
    if (::mkdir(folder.c_str(), 0700) != 0) {
        // EEXIST with a directory there means the folder now exists, which counts as success.
        // EEXIST with anything else there is reported as ENOTDIR.
        if (errno == EEXIST && std::filesystem::is_directory(folder, error)) return true;
        error = std::error_code(errno == EEXIST ? ENOTDIR : errno, std::generic_category());
        return false;
    }
    // mkdir's mode passed through the umask; one that took the owner's own
    // bits would leave a folder we cannot use.
    ::chmod(folder.c_str(), 0700);
    error.clear();
    return true;
}

}  // namespace halyard
