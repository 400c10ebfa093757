// halyard-store-device: adds or replaces one stored device from the command
// line, in the settings the desktop program reads ($XDG_CONFIG_HOME). `make
// demo` uses it to give a throw-away settings folder its simulated gateway.
//
//   halyard-store-device NAME [SETTING=VALUE ...]
//
// SETTING is one of the device settings (ACSPort, ACSPath, ACSUsername,
// ACSPassword, CPEPort, CPEPath, CPEProxy, CPEAddress, CPEUsername,
// CPEPassword, ValuesByName), in any letter case. Settings not given are
// stored empty. ValuesByName is 1 or empty. The connection request URL a
// device reported is noted by a run and is kept as it is stored.
#include <array>
#include <iostream>
#include <string>

#include "controls/AsciiCase.h"
#include "devices/DeviceNames.h"
#include "devices/DeviceProfileStore.h"
#include "devices/SettingsRegistry.h"

namespace {

using halyard::DeviceProfile;

// What a run notes, not what the operator sets.
bool IsReported(const halyard::DeviceProfileField& field) {
    return field.member == &DeviceProfile::ReportedConnectionRequestURL;
}

bool Assign(DeviceProfile& profile, const std::string& argument) {
    const auto equals = argument.find('=');
    if (equals == std::string::npos) return false;
    const std::string key = argument.substr(0, equals);
    for (const auto& setting : halyard::kDeviceProfileFields) {
        if (IsReported(setting)) continue;
        if (halyard::EqualsIgnoreAsciiCase(key, setting.name)) {
            profile.*setting.member = argument.substr(equals + 1);
            return true;
        }
    }
    return false;
}

int Usage() {
    std::cerr << "usage: halyard-store-device NAME [SETTING=VALUE ...]\n"
                 "settings: ACSPort ACSPath ACSUsername ACSPassword CPEPort CPEPath CPEProxy\n"
                 "          CPEAddress CPEUsername CPEPassword ValuesByName (1 or empty)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string name = argv[1];
    if (const std::string problem = halyard::DeviceNameProblem(name, {}); !problem.empty()) {
        std::cerr << "halyard-store-device: " << problem << "\n";
        return 2;
    }
    DeviceProfile profile;
    for (int i = 2; i < argc; ++i) {
        if (!Assign(profile, argv[i])) {
            std::cerr << "halyard-store-device: not a device setting: " << argv[i] << "\n";
            return Usage();
        }
    }
    if (!profile.ValuesByName.empty() && profile.ValuesByName != "1") {
        std::cerr << "halyard-store-device: ValuesByName is 1 or empty\n";
        return 2;
    }
    bool allUtf8 = halyard::IsUtf8Text(name);
    for (const auto& field : halyard::kDeviceProfileFields) {
        allUtf8 = allUtf8 && halyard::IsUtf8Text(profile.*field.member);
    }
    if (!allUtf8) {
        std::cerr << "halyard-store-device: names and settings must be UTF-8 text\n";
        return 2;
    }
    try {
        halyard::SettingsRegistry registry(halyard::SettingsRegistry::DefaultPath());
        halyard::DeviceProfileStore store(registry);
        // Only this device is written: every other one stays as it is, even
        // one another program saves meanwhile.
        store.UpdateDeviceProfile(name, profile, [&](DeviceProfile& stored) {
            const std::string reported = stored.ReportedConnectionRequestURL;
            stored = profile;
            stored.ReportedConnectionRequestURL = reported;
        });
        std::cout << "stored device \"" << name << "\" in " << registry.path().string() << "\n";
    } catch (const halyard::SettingsError& error) {
        std::cerr << "halyard-store-device: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
