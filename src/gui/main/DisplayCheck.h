#pragma once

#include <functional>
#include <string>
#include <vector>

namespace halyard {

// What `halyard` prints before it ends with exit code 1 when no window can be shown.
inline constexpr const char* kNoDisplayMessage =
    "Halyard needs a graphical display (no DISPLAY or WAYLAND_DISPLAY); halyard-cli offers the "
    "same operations in a terminal.";

// Reads one environment variable; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// Whether Qt will find somewhere to show the window. Asked before the
// QApplication exists, because Qt aborts the process (a core dump) when its
// platform has no display. A platform named by "-platform NAME" or
// QT_QPA_PLATFORM that draws off screen (offscreen, minimal, vnc, eglfs, ...)
// needs none; X11 and Wayland, Qt's choice when none is named, need DISPLAY
// or WAYLAND_DISPLAY. `args` is the whole command line, program name first.
bool CanShowWindows(const std::vector<std::string>& args, const EnvironmentLookup& lookup);

}  // namespace halyard
