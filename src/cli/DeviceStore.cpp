/*
 * Opens the settings file for one command and turns a device name in any letter case into its
 * stored spelling.
 */
#include "cli/DeviceStore.h"

#include <ostream>

#include "cli/TerminalText.h"

namespace halyard::cli {

// registry_ is declared before profiles_, so it is built first and profiles_ can be constructed on
// top of it.
DeviceStore::DeviceStore(const std::filesystem::path& file)
    : registry_(file), profiles_(registry_) {}

std::optional<std::string> DeviceStore::find(const std::string& name) const {
    return profiles_.findDeviceName(name);
}

std::optional<std::string> DeviceStore::require(const std::string& name, std::ostream& err) const {
    auto stored = find(name);
    if (!stored) {
        err << "Error: No device named \"" << Printable(name)
            << "\". \"halyard-cli devices\" lists the stored devices." << std::endl;
    }
    return stored;
}

}  // namespace halyard::cli
