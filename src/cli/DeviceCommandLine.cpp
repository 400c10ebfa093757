/*
 * Declares the "devices" and "device" subcommands with CLI11 and binds their options into
 * heap-held argument structs. Parsing only fills those structs. A subcommand's callback, run by
 * CLI11 when that subcommand is parsed, stores an Action that calls DeviceCommands or
 * HeardCommands. The Action runs later, once the whole command line has parsed. Each struct is
 * held by shared_ptr copies inside the callbacks, so it outlives the function that made it. The
 * context is captured by reference and must outlive every Action.
 */
#include <memory>
#include <string>

#include "cli/CliContext.h"
#include "cli/CommandLine.h"
#include "cli/DeviceCommands.h"
#include "cli/HeardCommands.h"

namespace halyard::cli {

namespace {

// The optional stays empty unless the option appears on the command line, which is how "not given
// keeps its value" reaches DeviceCommands::set. An explicit empty value, as in --cpe-address "",
// becomes an engaged empty string and is stored.
CLI::Option* AddSetting(CLI::App* command, const std::string& name,
                        std::optional<std::string>& target, const std::string& help) {
    return command->add_option_function<std::string>(
        name, [&target](const std::string& value) { target = value; }, help);
}

void AddSetCommand(CLI::App& device, CliContext& context, Action& action) {
    struct Args {
        std::string name;
        DeviceChanges changes;
    };
    // The options hold references into Args, so it must stay alive after this function returns;
    // the callback below keeps a copy of the pointer for that.
    auto args = std::make_shared<Args>();
    // A short alias, so every option below can write into the same DeviceChanges.
    DeviceChanges& c = args->changes;
    CLI::App* set = device.add_subcommand(
        "set",
        "Create a device or change its settings; settings not given keep their value (a new\n"
        "device listens on ACS port 8080 unless told otherwise). The rest of the list is kept.\n"
        "Passwords given as options can be seen by other users in the process list: prefer\n"
        "--acs-password-stdin and --cpe-password-stdin, which read one line from standard\n"
        "input each (the ACS password first when both are given; at a terminal, typed\n"
        "without echo).\n"
        "--cpe-address-from-last-inform takes CPE address, port and path from the connection\n"
        "request URL the device reported in its last Inform (\"device show\" prints it); it\n"
        "cannot be combined with --cpe-address, --cpe-port or --cpe-path.");
    set->add_option("NAME", args->name, "Device name (letter case is ignored when matching)")
        ->required();
    AddSetting(set, "--acs-port", c.acsPort, "Port this computer listens on for the device");
    AddSetting(set, "--acs-path", c.acsPath, "URL path of the listener, starting with /");
    AddSetting(set, "--acs-username", c.acsUsername, "User name the device must present");
    AddSetting(set, "--acs-password", c.acsPassword, "Password the device must present");
    AddSetting(set, "--acs-auth", c.acsAuthentication,
               "How the device is asked for those: digest (new devices) or basic (devices\n"
               "stored before this setting existed)")
        ->check(CLI::IsMember({"digest", "basic"}));
    // The check allows only "yes" and "no", so the stored bool is true for yes and false for no;
    // it stays unset when the option is not given.
    set->add_option_function<std::string>(
           "--acs-https", [&c](const std::string& value) { c.acsHttps = value == "yes"; },
           "yes: the device reaches this computer over HTTPS (its ACS URL starts with\n"
           "https://; see acs-certificate); no: plain HTTP")
        ->check(CLI::IsMember({"yes", "no"}));
    AddSetting(set, "--cpe-port", c.cpePort, "Port of the device's connection request URL");
    AddSetting(set, "--cpe-path", c.cpePath, "Path of the device's connection request URL");
    AddSetting(set, "--cpe-address", c.cpeAddress,
               "Device address; empty: this network's public address");
    AddSetting(set, "--cpe-proxy", c.cpeProxy, "HOST:PORT of a proxy for the connection request");
    AddSetting(set, "--cpe-username", c.cpeUsername, "User name for the connection request");
    AddSetting(set, "--cpe-password", c.cpePassword, "Password for the connection request");
    AddSetting(set, "--identity", c.identity,
               "The one device this profile acts on, as OUI-ProductClass-SerialNumber (or\n"
               "OUI-SerialNumber); empty (\"\") forgets it, and the next run pins the device\n"
               "that answers");
    AddSetting(set, "--session-time-limit", c.sessionTimeLimit,
               "Seconds a run may wait for the device; empty: no limit");
    set->add_option_function<std::string>(
           "--values-by-name", [&c](const std::string& value) { c.valuesByName = value == "yes"; },
           "yes: read values by full names (the device cannot read a partial path)")
        ->check(CLI::IsMember({"yes", "no"}));
    AddSetting(set, "--data-model", c.dataModel,
               "Data model of the statistics views, the ping and the default categories:\n"
               "auto (the root the device's Inform shows), tr098 (InternetGatewayDevice.) or\n"
               "tr181 (Device.)")
        ->check(CLI::IsMember({"auto", "tr098", "tr181"}));
    // Each excludes makes CLI11 refuse the combination while parsing, so no Action is set and
    // nothing is read or stored.
    set->add_flag("--cpe-address-from-last-inform", c.cpeAddressFromLastInform,
                  "Take CPE address, port and path from the URL the device last reported")
        ->excludes("--cpe-address")
        ->excludes("--cpe-port")
        ->excludes("--cpe-path");
    auto* acsStdin = set->add_flag("--acs-password-stdin", c.acsPasswordStdin,
                                   "Read the ACS password from standard input");
    auto* cpeStdin = set->add_flag("--cpe-password-stdin", c.cpePasswordStdin,
                                   "Read the CPE password from standard input");
    // A password can come from standard input or from its option, never both.
    acsStdin->excludes("--acs-password");
    cpeStdin->excludes("--cpe-password");
    // Runs only when "set" itself is parsed. It just records the Action, so no store work starts
    // until the whole command line has parsed.
    set->callback([&context, &action, args] {
        action = [&context, args] {
            return DeviceCommands(context).set(args->name, args->changes);
        };
    });
}

}  // namespace

void AddDeviceCommands(CLI::App& app, CliContext& context, Action& action) {
    app.add_subcommand("devices", "List the stored device names, one a line")
        ->callback([&context, &action] {
            action = [&context] { return DeviceCommands(context).list(); };
        });

    CLI::App* device = app.add_subcommand("device", "Show, create, change or remove one device");
    // "device" alone, or with two subcommands, is a parse error.
    device->require_subcommand(1);

    // On the heap for the same reason as Args: show's option writes into it after this function
    // has returned.
    auto showName = std::make_shared<std::string>();
    CLI::App* show =
        device->add_subcommand("show",
                               "Print the device's settings (passwords as ********) and the\n"
                               "connection request URL and data model root it last reported,\n"
                               "if any");
    show->add_option("NAME", *showName, "Device name")->required();
    show->callback([&context, &action, showName] {
        action = [&context, showName] { return DeviceCommands(context).show(*showName); };
    });

    AddSetCommand(*device, context, action);

    struct AddHeardArgs {
        std::string identity, name;
    };
    // The two positionals are kept together because add-heard needs both at once, in the order
    // IDENTITY then NAME.
    auto addHeard = std::make_shared<AddHeardArgs>();
    CLI::App* fromHeard = device->add_subcommand(
        "add-heard",
        "Create a device from one heard (\"halyard-cli heard\"): CPE address, port and path\n"
        "from the connection request URL it reported, its identity pinned, the ACS port and\n"
        "path it was heard on");
    fromHeard->add_option("IDENTITY", addHeard->identity, "The heard device's identity")
        ->required();
    fromHeard->add_option("NAME", addHeard->name, "Name of the new device")->required();
    fromHeard->callback([&context, &action, addHeard] {
        action = [&context, addHeard] {
            return HeardCommands(context).addHeard(addHeard->identity, addHeard->name);
        };
    });

    // Looked up later through DeviceStore::require, so any letter case of a stored name is
    // accepted.
    auto removeName = std::make_shared<std::string>();
    CLI::App* remove = device->add_subcommand("remove", "Remove the device from the list");
    remove->add_option("NAME", *removeName, "Device name")->required();
    remove->callback([&context, &action, removeName] {
        action = [&context, removeName] { return DeviceCommands(context).remove(*removeName); };
    });
}

}  // namespace halyard::cli
