#pragma once

#include <optional>
#include <string>

namespace halyard::cli {

struct CliContext;

// What "device set" was told; an option not given leaves the setting as it is.
struct DeviceChanges {
    std::optional<std::string> acsPort, acsPath, acsUsername, acsPassword;
    std::optional<std::string> cpePort, cpePath, cpeAddress, cpeProxy, cpeUsername, cpePassword;
    // Read the password from one line of standard input (ACS first when both).
    bool acsPasswordStdin = false;
    bool cpePasswordStdin = false;
};

// devices, device show, device set, device remove. Each returns the exit code.
class DeviceCommands {
  public:
    explicit DeviceCommands(CliContext& context) : context_(context) {}

    int list();
    // The ten settings, passwords as ********.
    int show(const std::string& name);
    // Creates or changes one device; every other one stays as stored.
    int set(const std::string& name, DeviceChanges changes);
    int remove(const std::string& name);

  private:
    bool readStdinPasswords(DeviceChanges& changes);

    CliContext& context_;
};

}  // namespace halyard::cli
