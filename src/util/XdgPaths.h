#pragma once

#include <filesystem>
#include <system_error>

namespace halyard {

// The XDG base folder named by `variable` ("XDG_CONFIG_HOME"): its value when
// that is an absolute path (a relative one is ignored, as the XDG rules say),
// else `fallbackBelowHome` (".config") below $HOME, or below the current
// folder when $HOME is unset or empty.
std::filesystem::path XdgBaseFolder(const char* variable, const char* fallbackBelowHome);

// Halyard's folders in them: settings, and the logs of the last session.
std::filesystem::path HalyardConfigFolder();
std::filesystem::path HalyardStateFolder();

// Creates each missing folder of `folder`, every one with mode 0700 whatever
// the umask: the folders above Halyard's own ("Corvane") are made by us too,
// and a lenient umask must not leave them open to others. Folders that exist
// keep their mode. False with `error` set when one cannot be made.
bool CreatePrivateFolders(const std::filesystem::path& folder, std::error_code& error);

}  // namespace halyard
