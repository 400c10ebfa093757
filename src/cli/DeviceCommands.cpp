/*
 * Runs the device subcommands against the settings store, with one DeviceStore opened per command.
 * set checks every given value first: names, ports, time limit, address, identity, then passwords
 * read from standard input or the terminal, then UTF-8 and the store's own setting rules. Only
 * after that does it apply the changes inside the store's update callback. RefusedChange is thrown
 * from that callback to abandon the write. show prints the settings as aligned name and value
 * lines, hiding secrets and URL passwords. Terminal output goes through Printable, while piped
 * output gives the stored bytes.
 */
#include "cli/DeviceCommands.h"

#include <array>
#include <charconv>
#include <initializer_list>
#include <istream>
#include <ostream>
#include <utility>

#include "cli/CliContext.h"
#include "cli/DeviceStore.h"
#include "cli/ExitCodes.h"
#include "cli/TerminalText.h"
#include "cwmp/DataModelRoot.h"
#include "cwmp/SecretMask.h"
#include "session/AcsAuthentication.h"
#include "store/ConnectionRequestUrl.h"
#include "store/DeviceIdentity.h"
#include "store/DeviceNames.h"
#include "store/DeviceSettingsCheck.h"
#include "store/SessionTimeLimit.h"
#include "util/Utf8Text.h"

namespace halyard::cli {

namespace {

// The ACS port a name that is not stored yet starts with.
constexpr const char* kDefaultAcsPort = "8080";
constexpr const char* kHiddenPassword = "********";
// ValuesByName is "1" for yes and empty for no; show maps anything other than "1" to "no".
constexpr const char* kValuesByName = "1";  // the stored "yes"; "no" is empty
// Where the values of "device show" begin.
constexpr std::size_t kValueColumn = 13;

// A pointer to member, so one loop in show can read each text setting and know whether to hide it.
struct Setting {
    const char* name;
    std::string DeviceProfile::*member;
    bool secret;
};

// The text settings in the order the store writes them in.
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

// Accepts only plain decimal digits making 1 to 65535. "8080" passes, and "080" also passes, as
// 80. "0", "65536", "", " 80", "+80" and "80x" fail: an error from from_chars, leftover characters
// or a value out of range.
bool IsPortNumber(const std::string& text) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= 1 && value <= 65535;
}

// A name is one key of the store: a backslash would make it a path of keys.
bool IsDeviceName(const std::string& name) { return DeviceNameProblem(name, {}).empty(); }

// The desktop program keeps names and settings as Unicode text: other bytes
// would come back changed from its devices dialog.
bool IsAllUtf8(const std::string& name, const DeviceChanges& c) {
    // Only the name and the ten text settings that were given are checked; settings not given are
    // not looked at.
    if (!IsUtf8Text(name)) return false;
    for (const auto* change :
         {&c.acsPort, &c.acsPath, &c.acsUsername, &c.acsPassword, &c.cpePort, &c.cpePath,
          &c.cpeAddress, &c.cpeProxy, &c.cpeUsername, &c.cpePassword}) {
        if (*change && !IsUtf8Text(**change)) return false;
    }
    return true;
}

// Why one of the changed settings cannot work, or empty.
std::string SettingsProblem(const DeviceChanges& c) {
    // The first problem in this order is the one reported. Ports are not listed here because set
    // checks them with IsPortNumber first.
    const std::pair<DeviceSetting, const std::optional<std::string>*> changed[] = {
        {DeviceSetting::AcsPath, &c.acsPath},         {DeviceSetting::AcsUsername, &c.acsUsername},
        {DeviceSetting::AcsPassword, &c.acsPassword}, {DeviceSetting::CpePath, &c.cpePath},
        {DeviceSetting::CpeAddress, &c.cpeAddress},   {DeviceSetting::CpeProxy, &c.cpeProxy},
        {DeviceSetting::CpeUsername, &c.cpeUsername}, {DeviceSetting::CpePassword, &c.cpePassword},
    };
    for (const auto& [setting, change] : changed) {
        if (!*change) continue;
        if (std::string problem = DeviceSettingProblemText(setting, **change); !problem.empty()) {
            return problem;
        }
    }
    return {};
}

// Only a given option overwrites the stored value; an engaged empty string clears it.
void Apply(const std::optional<std::string>& change, std::string& setting) {
    if (change) setting = *change;
}

// A change that cannot be made: thrown inside the store's transaction, so
// nothing of it is written.
struct RefusedChange {
    std::string message;
};

// Copies the reported URL's address, port and path over the three CPE settings. A missing or
// unsplittable URL throws, so the whole update is abandoned.
void TakeReportedAddress(DeviceProfile& profile) {
    const std::string& reported = profile.ReportedConnectionRequestURL;
    if (reported.empty()) {
        throw RefusedChange{"Error: The device has not reported a connection request address yet."};
    }
    const auto settings = SplitConnectionRequestUrl(reported);
    if (!settings) {
        throw RefusedChange{
            "Error: The connection request URL the device reported cannot be used: \"" +
            Printable(reported) + "\" (not http://HOST[:PORT][/PATH])."};
    }
    profile.CPEAddress = settings->address;
    profile.CPEPort = settings->port;
    profile.CPEPath = settings->path;
}

// Pads the name to column 13 before the value. "ACSPort" (7 characters) gets 6 spaces, and
// "ReportedConnectionRequestURL" (28) gets one. An empty value prints the name alone, with no
// trailing spaces.
void ShowLine(std::ostream& out, const std::string& name, const std::string& value) {
    out << name;
    if (!value.empty()) {
        out << std::string(name.size() < kValueColumn ? kValueColumn - name.size() : 1, ' ')
            << value;
    }
    out << '\n';
}

}  // namespace

int DeviceCommands::list() {
    DeviceStore store(context_.settingsPath);
    for (const std::string& name : store.profiles().listDeviceNames()) {
        // Raw names when piped, so scripts get the stored bytes; Printable only on a terminal.
        context_.out << (context_.stdoutIsTerminal ? Printable(name) : name) << '\n';
    }
    context_.out.flush();
    return kExitSuccess;
}

int DeviceCommands::show(const std::string& name) {
    DeviceStore store(context_.settingsPath);
    // Resolves the name's letter case to the stored spelling; an unknown name has already been
    // reported on standard error.
    const auto stored = store.require(name, context_.err);
    if (!stored) return kExitUsage;
    const DeviceProfile profile = store.profiles().readDeviceProfile(*stored);
    const auto shown = [this](const std::string& text) {
        return context_.stdoutIsTerminal ? Printable(text) : text;
    };
    // A non-empty secret is shown as ********, while an empty one shows nothing, so an unset
    // password stays visible as unset. Other values pass through MaskUrlPassword.
    for (const Setting& setting : kSettings) {
        const std::string& value = profile.*setting.member;
        // An address may carry a password of its own ("user:pw@proxy").
        ShowLine(
            context_.out, setting.name,
            shown(setting.secret && !value.empty() ? kHiddenPassword : MaskUrlPassword(value)));
    }
    // A stored value that ParseAcsAuthentication rejects is shown as digest.
    ShowLine(
        context_.out, "ACSAuthentication",
        AcsAuthenticationText(
            ParseAcsAuthentication(profile.ACSAuthentication).value_or(AcsAuthScheme::Digest)));
    // Printed only for HTTPS; plain HTTP leaves the line out.
    if (profile.ACSScheme == kAcsSchemeHttps) ShowLine(context_.out, "ACSScheme", "https");
    ShowLine(context_.out, "ValuesByName", profile.ValuesByName == kValuesByName ? "yes" : "no");
    // A stored value that does not parse is shown as the text for DataModelRoot::Unknown.
    ShowLine(context_.out, "DataModel",
             DataModelSettingText(
                 ParseDataModelSetting(profile.DataModel).value_or(DataModelRoot::Unknown)));
    if (!profile.SessionTimeLimit.empty()) {
        ShowLine(context_.out, "SessionTimeLimit", shown(profile.SessionTimeLimit));
    }
    if (!profile.DeviceIdentity.empty()) {
        ShowLine(context_.out, "DeviceIdentity", shown(profile.DeviceIdentity));
    }
    if (!profile.ReportedConnectionRequestURL.empty()) {
        ShowLine(context_.out, "ReportedConnectionRequestURL",
                 shown(MaskUrlPassword(profile.ReportedConnectionRequestURL)));
    }
    if (!profile.DataModelRoot.empty()) {
        ShowLine(context_.out, "DataModelRoot", shown(profile.DataModelRoot));
    }
    context_.out.flush();
    return kExitSuccess;
}

// With a prompter the password is read from the terminal and Ctrl-C can end the read. Otherwise
// one line is taken from standard input, and end of input gives nullopt.
std::optional<std::string> DeviceCommands::readPasswordLine(const char* which) {
    if (context_.prompter) {
        // Standard input is the terminal: the password is typed, so it is not shown.
        const auto claim = context_.interrupt.claim();
        return context_.prompter->readLine(std::string(which) + " password: ", false,
                                           context_.interrupt.flag());
    }
    std::string line;
    if (!std::getline(context_.in, line)) return std::nullopt;
    // Drops one trailing carriage return, so a CRLF line gives the same password as an LF line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Both passwords come from the same stream, so the order is fixed: the ACS password is the first
// line and the CPE password the second. The first failure is returned: 130 after Ctrl-C, 2 when a
// line is missing.
int DeviceCommands::readStdinPasswords(DeviceChanges& changes) {
    auto read = [&](std::optional<std::string>& target, const char* which) {
        target = readPasswordLine(which);
        if (target) return kExitSuccess;
        if (context_.interrupt.raised()) return kExitInterrupted;
        context_.err << "Error: No " << which << " password on standard input." << std::endl;
        return kExitUsage;
    };
    if (changes.acsPasswordStdin) {
        if (const int code = read(changes.acsPassword, "ACS"); code != kExitSuccess) return code;
    }
    if (changes.cpePasswordStdin) return read(changes.cpePassword, "CPE");
    return kExitSuccess;
}

// Every check that needs only the command line comes before readStdinPasswords, so a bad option
// fails without consuming password lines. The UTF-8 and setting-rule checks come after it, because
// they also cover the passwords just read.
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
    if (changes.sessionTimeLimit && !ParseSessionTimeLimit(*changes.sessionTimeLimit)) {
        context_.err << "Error: " << kSessionTimeLimitRule << std::endl;
        return kExitUsage;
    }
    // An address with user information is refused here, so credentials stay in their own settings.
    if (changes.cpeAddress && changes.cpeAddress->find('@') != std::string::npos) {
        context_.err << "Error: Invalid CPE address (the user name and password go in "
                        "--cpe-username and --cpe-password)."
                     << std::endl;
        return kExitUsage;
    }
    if (changes.identity) {
        if (const std::string problem = DeviceIdentityProblem(*changes.identity);
            !problem.empty()) {
            context_.err << "Error: Invalid identity: " << problem << std::endl;
            return kExitUsage;
        }
    }
    if (const int code = readStdinPasswords(changes); code != kExitSuccess) return code;
    if (!IsAllUtf8(name, changes)) {
        context_.err << "Error: Device names and settings must be UTF-8 text." << std::endl;
        return kExitUsage;
    }
    // Refused here, not at the next run, by the rule the devices dialog keeps.
    if (const std::string problem = SettingsProblem(changes); !problem.empty()) {
        context_.err << "Error: " << problem << std::endl;
        return kExitUsage;
    }

    // The starting values for a name that is not stored yet: ACS port 8080 and Digest, with the
    // given changes applied over them.
    DeviceProfile fresh;
    fresh.ACSPort = kDefaultAcsPort;
    // A device stored before the setting existed reads as Basic; a new one asks
    // for Digest, as TR-069 wants where the session is not over TLS.
    fresh.ACSAuthentication = kAcsAuthDigest;
    DeviceStore store(context_.settingsPath);
    try {
        // Runs inside the store's transaction. Only engaged changes overwrite fields, so every
        // other setting keeps its stored value.
        store.profiles().updateDeviceProfile(name, fresh, [&](DeviceProfile& profile) {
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
            Apply(changes.sessionTimeLimit, profile.SessionTimeLimit);
            Apply(changes.identity, profile.DeviceIdentity);
            if (changes.valuesByName) {
                profile.ValuesByName = *changes.valuesByName ? kValuesByName : "";
            }
            // Auto is stored as nothing, as the desktop program stores it.
            Apply(changes.acsAuthentication, profile.ACSAuthentication);
            // An empty ACSScheme means plain HTTP; show prints the scheme only when it is HTTPS.
            if (changes.acsHttps) profile.ACSScheme = *changes.acsHttps ? kAcsSchemeHttps : "";
            if (changes.dataModel) {
                // "auto" is stored as an empty string; "tr098" and "tr181" are stored as written.
                profile.DataModel = *changes.dataModel == "auto" ? "" : *changes.dataModel;
            }
            // Read inside the transaction: the URL a run notes meanwhile is the one taken.
            if (changes.cpeAddressFromLastInform) TakeReportedAddress(profile);
        });
    } catch (const RefusedChange& refused) {
        context_.err << refused.message << std::endl;
        return kExitUsage;
    }
    return kExitSuccess;
}

// Removes the device by its stored spelling, so "Router" removes a device stored as "router".
int DeviceCommands::remove(const std::string& name) {
    DeviceStore store(context_.settingsPath);
    const auto stored = store.require(name, context_.err);
    if (!stored) return kExitUsage;
    store.profiles().removeDeviceProfile(*stored);
    return kExitSuccess;
}

}  // namespace halyard::cli
