#pragma once

#include <optional>
#include <string>

namespace halyard::cli {

struct CliContext;

// What "device set" was told; an option not given leaves the setting as it is.
struct DeviceChanges {
    std::optional<std::string> acsPort, acsPath, acsUsername, acsPassword;
    std::optional<std::string> cpePort, cpePath, cpeAddress, cpeProxy, cpeUsername, cpePassword;
    std::optional<std::string> sessionTimeLimit;
    std::optional<std::string> identity;  // "" forgets the pinned device
    std::optional<bool> valuesByName;
    // "auto", "tr098" or "tr181", as checked by the command line.
    std::optional<std::string> dataModel;
    // "digest" or "basic": how the ACS asks the device for its credentials.
    std::optional<std::string> acsAuthentication;
    std::optional<bool> acsHttps;
    // CPE address, port and path from the URL the device last reported.
    bool cpeAddressFromLastInform = false;
    // Read the password from one line of standard input (ACS first when both).
    bool acsPasswordStdin = false;
    bool cpePasswordStdin = false;
};

// devices, device show, device set, device remove. Each returns the exit code.
class DeviceCommands {
  public:
    explicit DeviceCommands(CliContext& context) : context_(context) {}

    int list();
    // The settings, passwords as ********, then the connection request URL
    // and the data model root the device last reported, when there are.
    int show(const std::string& name);
    // Creates or changes one device; every other one stays as stored.
    int set(const std::string& name, DeviceChanges changes);
    int remove(const std::string& name);

  private:
    // An exit code: kExitSuccess when every asked password was read.
    int readStdinPasswords(DeviceChanges& changes);
    // One line of standard input, or from the terminal without echo when
    // standard input is one; nullopt when there is none.
    std::optional<std::string> readPasswordLine(const char* which);

    CliContext& context_;
};

}  // namespace halyard::cli
