#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "store/DeviceProfileStore.h"
#include "store/SettingsRegistry.h"

namespace halyard::cli {

// The settings store as the commands use it, opened once per command. Every
// store failure is a SettingsError, which the command line turns into
// "Error: " and the reason.
class DeviceStore {
  public:
    explicit DeviceStore(const std::filesystem::path& file);

    SettingsRegistry& registry() { return registry_; }
    DeviceProfileStore& profiles() { return profiles_; }
    const DeviceProfileStore& profiles() const { return profiles_; }

    // The stored spelling of a device name given in any letter case.
    std::optional<std::string> find(const std::string& name) const;
    // find(), or "Error: No device named ..." on standard error.
    std::optional<std::string> require(const std::string& name, std::ostream& err) const;

  private:
    SettingsRegistry registry_;
    DeviceProfileStore profiles_;
};

}  // namespace halyard::cli
