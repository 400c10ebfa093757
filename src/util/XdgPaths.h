#pragma once

#include <filesystem>

namespace halyard {

// The XDG base folder named by `variable` ("XDG_CONFIG_HOME"): its value when
// that is an absolute path (a relative one is ignored, as the XDG rules say),
// else `fallbackBelowHome` (".config") below $HOME, or below the current
// folder when $HOME is unset or empty.
std::filesystem::path XdgBaseFolder(const char* variable, const char* fallbackBelowHome);

// Halyard's folders in them: settings, and the logs of the last session.
std::filesystem::path HalyardConfigFolder();
std::filesystem::path HalyardStateFolder();

}  // namespace halyard
