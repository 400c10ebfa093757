/*
 * Implements the device subcommands over the settings store. Each command opens its own
 * DeviceStore on the context's settings path, writes through the context's streams and returns an
 * exit code. set checks its input in a fixed order before any write: first the name, then the
 * ports, then the passwords read from standard input, then UTF-8 across everything. A rejected
 * command therefore changes nothing. show and remove first resolve the typed name through
 * DeviceStore::require and stop with the usage code if it fails.
 */
#include "app/cli/DeviceCommands.h"

#include <array>
#include <charconv>
#include <initializer_list>
#include <istream>
#include <ostream>
#include <utility>

#include "app/cli/CliContext.h"
#include "app/cli/DeviceStore.h"
#include "app/cli/ExitCodes.h"
#include "app/cli/TerminalText.h"
#include "devices/DeviceNames.h"

namespace halyard::cli {

namespace {

// A device created by set gets this ACS port unless --acs-port is given.
constexpr const char* kDefaultAcsPort = "8080";
// Shown in place of any non-empty password, so the real length is never revealed. An empty
// password prints nothing at all.
constexpr const char* kHiddenPassword = "********";

// One row of the show output: its label, the profile string it reads through a pointer to member,
// and whether to mask that string.
struct Setting {
    const char* name;
    std::string DeviceProfile::*member;
    bool secret;
};

// The order the store writes them in.
constexpr std::array<Setting, 10> kSettings{{
    {"ACSPort", &DeviceProfile::ACSPort, false},
    {"ACSPath", &DeviceProfile::ACSPath, false},
    {"ACSUsername", &DeviceProfile::ACSUsername, false},
    {"ACSPassword", &DeviceProfile::ACSPassword, true},
    {"CPEPort", &DeviceProfile::CPEPort, false},
    {"CPEPath", &DeviceProfile::CPEPath, false},
    {"CPEProxy", &DeviceProfile::CPEProxy, false},
    {"CPEAddress", &DeviceProfile::CPEAddress, false},
    {"CPEUsername", &DeviceProfile::CPEUsername, false},
    {"CPEPassword", &DeviceProfile::CPEPassword, true},
}};

bool IsPortNumber(const std::string& text) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars must consume the whole text and give a value in 1..65535. "8080" passes. "0",
    // "80a", "", " 80", "+80" and "-1" fail, and "70000" fails the range check.
    return ec == std::errc() && ptr == end && value >= 1 && value <= 65535;
}

// A name is one key of the store: a backslash would make it a path of keys.
bool IsDeviceName(const std::string& name) { return DeviceNameProblem(name, {}).empty(); }

// The desktop program keeps names and settings as Unicode text: other bytes
// would come back changed from its devices dialog.
bool IsAllUtf8(const std::string& name, const DeviceChanges& c) {
    if (!IsUtf8Text(name)) return false;
    for (const auto* change :
         {&c.acsPort, &c.acsPath, &c.acsUsername, &c.acsPassword, &c.cpePort, &c.cpePath,
          &c.cpeAddress, &c.cpeProxy, &c.cpeUsername, &c.cpePassword}) {
        // Options that were not given are skipped; only supplied values are checked.
        if (*change && !IsUtf8Text(**change)) return false;
    }
    return true;
}

void Apply(const std::optional<std::string>& change, std::string& setting) {
    // Leaves the setting untouched when the option was not given, which is how unmentioned
    // settings keep their stored values.
    if (change) setting = *change;
}

}  // namespace

int DeviceCommands::list() {
    DeviceStore store(context_.settingsPath);
    for (const std::string& name : store.profiles().ListDeviceNames()) {
        // Names are made visible through Printable only on a terminal. Piped output gets the raw
        // stored bytes.
        context_.out << (context_.stdoutIsTerminal ? Printable(name) : name) << '\n';
    }
    context_.out.flush();
    return kExitSuccess;
}

int DeviceCommands::show(const std::string& name) {
    DeviceStore store(context_.settingsPath);
    const auto stored = store.require(name, context_.err);
    if (!stored) return kExitUsage;
    // The profile is read under the name require returned, not the text as typed.
    const DeviceProfile profile = store.profiles().ReadDeviceProfile(*stored);
    for (const Setting& setting : kSettings) {
        const std::string& value = profile.*setting.member;
        // Masking happens before Printable, so a secret's characters never reach the output.
        std::string shown = setting.secret && !value.empty() ? kHiddenPassword : value;
        if (context_.stdoutIsTerminal) shown = Printable(shown);
        context_.out << setting.name;
        if (!shown.empty()) {
            // Pads so values start in column 14. "ACSPort" (7 characters) gets 6 spaces, and
            // "ACSUsername" (11) gets 2. Every label is 11 characters or fewer, so the count stays
            // positive.
            context_.out << std::string(13 - std::string(setting.name).size(), ' ') << shown;
        }
        context_.out << '\n';
    }
    context_.out.flush();
    return kExitSuccess;
}

std::optional<std::string> DeviceCommands::readPasswordLine(const char* which) {
    if (context_.prompter) {
        // Standard input is the terminal: the password is typed, so it is not shown.
        const auto claim = context_.interrupt.claim();
        return context_.prompter->readLine(std::string(which) + " password: ", false,
                                           context_.interrupt.flag());
    }
    std::string line;
    // End of input yields nullopt, which the caller reports as a missing password. An empty line
    // is an empty password, not a missing one.
    if (!std::getline(context_.in, line)) return std::nullopt;
    // Strips the carriage return of a CRLF line end so the password matches what was typed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

int DeviceCommands::readStdinPasswords(DeviceChanges& changes) {
    // On a failed read, an interrupt takes precedence and returns the interrupted code without
    // printing anything. Otherwise the missing password is a usage error.
    auto read = [&](std::optional<std::string>& target, const char* which) {
        target = readPasswordLine(which);
        if (target) return kExitSuccess;
        if (context_.interrupt.raised()) return kExitInterrupted;
        context_.err << "Error: No " << which << " password on standard input." << std::endl;
        return kExitUsage;
    };
    if (changes.acsPasswordStdin) {
        // ACS is read before CPE, so with both options the first line is the ACS password and the
        // second is the CPE password. A failure on the first read stops before the second.
        if (const int code = read(changes.acsPassword, "ACS"); code != kExitSuccess) return code;
    }
    if (changes.cpePasswordStdin) return read(changes.cpePassword, "CPE");
    return kExitSuccess;
}

int DeviceCommands::set(const std::string& name, DeviceChanges changes) {
    if (!IsDeviceName(name)) {
        context_.err << "Error: Invalid device name." << std::endl;
        return kExitUsage;
    }
    if (changes.cpePort && !IsPortNumber(*changes.cpePort)) {
        context_.err << "Error: Invalid CPE port number." << std::endl;
        return kExitUsage;
    }
    if (changes.acsPort && !IsPortNumber(*changes.acsPort)) {
        context_.err << "Error: Invalid ACS port number." << std::endl;
        return kExitUsage;
    }
    // Passwords are read only after the name and ports pass, so a bad option never consumes
    // standard input. They are then checked for UTF-8 along with everything else.
    if (const int code = readStdinPasswords(changes); code != kExitSuccess) return code;
    if (!IsAllUtf8(name, changes)) {
        context_.err << "Error: Device names and settings must be UTF-8 text." << std::endl;
        return kExitUsage;
    }

    // fresh is handed over as the starting profile, with only the ACS port defaulted. The lambda
    // sets just the options that were given.
    DeviceProfile fresh;
    fresh.ACSPort = kDefaultAcsPort;
    DeviceStore store(context_.settingsPath);
    store.profiles().UpdateDeviceProfile(name, fresh, [&](DeviceProfile& profile) {
        Apply(changes.acsPort, profile.ACSPort);
        Apply(changes.acsPath, profile.ACSPath);
        Apply(changes.acsUsername, profile.ACSUsername);
        Apply(changes.acsPassword, profile.ACSPassword);
        Apply(changes.cpePort, profile.CPEPort);
        Apply(changes.cpePath, profile.CPEPath);
        Apply(changes.cpeAddress, profile.CPEAddress);
        Apply(changes.cpeProxy, profile.CPEProxy);
        Apply(changes.cpeUsername, profile.CPEUsername);
        Apply(changes.cpePassword, profile.CPEPassword);
    });
    return kExitSuccess;
}

int DeviceCommands::remove(const std::string& name) {
    DeviceStore store(context_.settingsPath);
    const auto stored = store.require(name, context_.err);
    if (!stored) return kExitUsage;
    // Removes under the name require resolved.
    store.profiles().RemoveDeviceProfile(*stored);
    return kExitSuccess;
}

}  // namespace halyard::cli
