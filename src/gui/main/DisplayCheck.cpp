#include "gui/main/DisplayCheck.h"

#include <sstream>

namespace halyard {

namespace {

bool IsSet(const EnvironmentLookup& lookup, const char* name) {
    const char* value = lookup(name);
    return value != nullptr && *value != '\0';
}

// Qt takes the last "-platform NAME" (or "--platform NAME") over QT_QPA_PLATFORM.
std::string NamedPlatform(const std::vector<std::string>& args, const EnvironmentLookup& lookup) {
    std::string named;
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "-platform" || args[i] == "--platform") named = args[i + 1];
    }
    if (named.empty() && IsSet(lookup, "QT_QPA_PLATFORM")) named = lookup("QT_QPA_PLATFORM");
    return named;
}

// "wayland;offscreen" lists fallbacks Qt tries in turn; "xcb:option=value"
// carries options. One entry that draws off screen is enough.
bool NeedsDisplay(const std::string& platforms) {
    std::istringstream list(platforms);
    std::string entry;
    while (std::getline(list, entry, ';')) {
        const std::string name = entry.substr(0, entry.find(':'));
        const bool onScreen = name == "xcb" || name.rfind("wayland", 0) == 0;
        if (!name.empty() && !onScreen) return false;
    }
    return true;
}

}  // namespace

bool CanShowWindows(const std::vector<std::string>& args, const EnvironmentLookup& lookup) {
    const std::string platform = NamedPlatform(args, lookup);
    if (!platform.empty() && !NeedsDisplay(platform)) return true;
    return IsSet(lookup, "DISPLAY") || IsSet(lookup, "WAYLAND_DISPLAY");
}

}  // namespace halyard
