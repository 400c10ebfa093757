/*
 * Registers the operation subcommands get, stats, set, ping, download, upload, reboot and
 * factory-reset, then the RPC commands. Each Add function allocates shared state, binds options
 * into it and, on parse, only stores a closure in `action`. That closure builds an
 * OperationRequest from the parsed values, hands it to OperationCommand::run and returns its exit
 * code. Work that can fail on input, such as reading a password from standard input or parsing set
 * arguments, happens inside the closure, so it ends with kExitUsage before any session starts.
 */
#include <istream>
#include <memory>
#include <string>

#include "cli/CliContext.h"
#include "cli/CommandLine.h"
#include "cli/Confirmation.h"
#include "cli/ExitCodes.h"
#include "cli/OperationArgs.h"
#include "cli/OperationCommand.h"
#include "cli/SettingArgument.h"
#include "session/OperationRequests.h"

namespace halyard::cli {

namespace {

// One line of standard input, for passwords that should not be in the process list.
bool ReadPasswordLine(CliContext& context, std::string& password) {
    std::string line;
    // End of input or a failed read leaves no line: the caller returns a usage error rather than
    // sending an empty password.
    if (!std::getline(context.in, line)) {
        context.err << "Error: No password on standard input." << std::endl;
        return false;
    }
    // A CR left by a CR LF line end would otherwise become the password's last character.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    password = line;
    return true;
}

// "1".."5" or "X" stand for the file type of that code.
std::string ExpandFileType(const std::string& text, const std::vector<std::string>& types) {
    // Only a one-character text is expanded: for "3", the first type beginning with "3 " is
    // returned whole. A longer text, or a code that no type begins with, is returned as given.
    for (const std::string& type : types) {
        if (text.size() == 1 && type.rfind(text + " ", 0) == 0) return type;
    }
    return text;
}

void AddGet(CLI::App& app, CliContext& context, Action& action) {
    // Shared pointers keep the parsed values alive in the callback and the later action after this
    // function returns.
    auto args = std::make_shared<OperationArgs>();
    auto path = std::make_shared<std::string>();
    auto filter = std::make_shared<std::string>();
    CLI::App* get = app.add_subcommand(
        "get", "Read a branch of the data model (GetParameterNames, then GetParameterValues)");
    AddSessionOptions(get, *args);
    get->add_option("PATH", *path, "Partial path, sent as given, e.g. InternetGatewayDevice.Time.")
        ->required();
    get->add_option("--filter", *filter,
                    "Keep only names containing one of these |-separated PIECES");
    // The lambda runs only when the action does, so it reads the path and the filter as parsed.
    OnParsed(get, context, action, args, [path, filter] {
        OperationRequest request;
        request.caption = captions::kReadParameters;
        request.parameterPath = *path;
        request.resultFilter = *filter;
        return request;
    });
}

void AddStats(CLI::App& app, CliContext& context, Action& action) {
    auto args = std::make_shared<OperationArgs>();
    auto view = std::make_shared<std::string>();
    CLI::App* stats = app.add_subcommand("stats", "One of the five statistics views");
    AddSessionOptions(stats, *args);
    // The allowed VIEW values are the keys of StatisticsViews, so the check follows that list.
    std::vector<std::string> keys;
    for (const auto& each : StatisticsViews()) keys.emplace_back(each.key);
    stats->add_option("VIEW", *view, "hosts|ethernet|wlan|wan|dsl")
        ->required()
        ->check(CLI::IsMember(keys));
    // The check above has limited VIEW to those keys before the returned request is dereferenced.
    OnParsed(stats, context, action, args, [view] { return *MakeStatisticsRequest(*view); });
}

void AddSet(CLI::App& app, CliContext& context, Action& action) {
    auto args = std::make_shared<OperationArgs>();
    struct Values {
        std::vector<std::string> words;
        std::string type = "xsd:string";
    };
    auto set = std::make_shared<Values>();
    CLI::App* command = app.add_subcommand(
        "set",
        "Change parameters in one SetParameterValues (the device applies all or none):\n"
        "NAME VALUE, or any number of NAME=VALUE[:TYPE], TYPE being an xsd type name\n"
        "(string, int, unsignedInt, boolean, dateTime, ...)");
    AddSessionOptions(command, *args);
    command->add_option("SETTINGS", set->words, "NAME VALUE, or NAME=VALUE[:TYPE] ...")->required();
    command->add_option("--type", set->type, "xsi:type of the values given without :TYPE")
        ->capture_default_str();
    // The arguments are parsed in the action, not in the parse callback, so a bad setting prints
    // an error and returns kExitUsage with nothing sent.
    command->callback([&context, &action, args, set] {
        action = [&context, args, set] {
            std::vector<ParameterSetting> settings;
            if (const std::string error = ParseSetArguments(set->words, set->type, settings);
                !error.empty()) {
                context.err << "Error: " << error << std::endl;
                return kExitUsage;
            }
            // printResults is false: a set leaves the results list empty, and the success message
            // comes from OperationCommand.
            return OperationCommand(context).run(args->device, MakeSetValuesRequest(settings),
                                                 Resolve(*args, context), false);
        };
    });
}

void AddPing(CLI::App& app, CliContext& context, Action& action) {
    auto args = std::make_shared<OperationArgs>();
    struct Numbers {
        std::string host;
        unsigned repetitions = 4, timeout = 4000, size = 32;
    };
    auto ping = std::make_shared<Numbers>();
    CLI::App* command = app.add_subcommand("ping", "Have the device ping HOST");
    AddSessionOptions(command, *args);
    command->add_option("HOST", ping->host, "Host for the device to ping")->required();
    command->add_option("--repetitions", ping->repetitions, "Number of pings")
        ->capture_default_str();
    command->add_option("--try-timeout", ping->timeout, "Timeout of each ping in MS")
        ->capture_default_str();
    command->add_option("--size", ping->size, "Data block size in BYTES")->capture_default_str();
    OnParsed(command, context, action, args, [ping] {
        PingSettings settings;
        settings.host = ping->host;
        // The settings hold text, so each number is written as a decimal string; the default try
        // timeout 4000 becomes "4000".
        settings.repetitions = std::to_string(ping->repetitions);
        settings.timeout = std::to_string(ping->timeout);
        settings.size = std::to_string(ping->size);
        return MakePingRequest(settings);
    });
}

void AddCredentialOptions(CLI::App* command, std::string& username, std::string& password,
                          bool& passwordStdin) {
    command->add_option("--username", username, "User name for the file server");
    auto* given = command->add_option("--password", password,
                                      "Password for the file server (visible in the process "
                                      "list: prefer --password-stdin)");
    // excludes() makes giving both --password and --password-stdin a parse error.
    command
        ->add_flag("--password-stdin", passwordStdin,
                   "Read the file server's password from one line of standard input")
        ->excludes(given);
}

void AddDownload(CLI::App& app, CliContext& context, Action& action) {
    auto args = std::make_shared<OperationArgs>();
    struct Fields {
        DownloadSettings settings;
        std::optional<unsigned> size;
        unsigned delay = 0;
        bool passwordStdin = false;
    };
    auto fields = std::make_shared<Fields>();
    DownloadSettings& s = fields->settings;
    CLI::App* command = app.add_subcommand("download", "Have the device fetch a file (Download)");
    AddSessionOptions(command, *args);
    command->add_option("URL", s.url, "Where the device fetches the file")->required();
    command
        ->add_option("--file-type", s.fileType,
                     "File type text, or its code alone: 1 firmware image, 2 web content,\n"
                     "3 vendor configuration file, 4 tone file, 5 ringer file, X vendor specific")
        ->capture_default_str();
    command->add_option("--target", s.targetName, "Target file name (default: from the URL)");
    AddCredentialOptions(command, s.username, s.password, fields->passwordStdin);
    command->add_option("--size", fields->size, "File size in bytes (default: Auto, sent as 0)");
    command->add_option("--delay", fields->delay, "Delay in SECONDS before the device starts")
        ->capture_default_str();
    command->callback([&context, &action, args, fields] {
        action = [&context, args, fields] {
            // A copy, so reading the password and expanding the type leave the parsed fields
            // unchanged for another run of the same action.
            DownloadSettings settings = fields->settings;
            // The password line is read only when the action runs; if standard input has none, the
            // command ends with a usage error before any session.
            if (fields->passwordStdin && !ReadPasswordLine(context, settings.password)) {
                return kExitUsage;
            }
            // For example "--file-type 1" becomes the full text of the download type that begins
            // with "1 "; text of more than one character is sent as typed.
            settings.fileType = ExpandFileType(settings.fileType, DownloadFileTypes());
            // Only a given --size overwrites settings.size; otherwise the field keeps its value
            // from DownloadSettings.
            if (fields->size) settings.size = std::to_string(*fields->size);
            settings.delay = std::to_string(fields->delay);
            settings.commandKey = NextCommandKey();
            return OperationCommand(context).run(args->device, MakeDownloadRequest(settings),
                                                 Resolve(*args, context));
        };
    });
}

void AddUpload(CLI::App& app, CliContext& context, Action& action) {
    auto args = std::make_shared<OperationArgs>();
    struct Fields {
        UploadSettings settings;
        unsigned delay = 0;
        bool passwordStdin = false;
    };
    auto fields = std::make_shared<Fields>();
    UploadSettings& s = fields->settings;
    CLI::App* command =
        app.add_subcommand("upload", "Have the device send one of its files (Upload)");
    AddSessionOptions(command, *args);
    command->add_option("URL", s.url, "Where the device sends the file")->required();
    command
        ->add_option("--file-type", s.fileType,
                     "File type text, or its code alone: 1 vendor configuration file,\n"
                     "2 vendor log file, 3 and 4 the same by --instance")
        ->capture_default_str();
    command->add_option("--instance", s.instance,
                        "Instance number N of the file object (types 3 and 4 only)");
    AddCredentialOptions(command, s.username, s.password, fields->passwordStdin);
    command->add_option("--delay", fields->delay, "Delay in SECONDS before the device starts")
        ->capture_default_str();
    command->callback([&context, &action, args, fields] {
        action = [&context, args, fields] {
            UploadSettings settings = fields->settings;
            // As for download: a missing password line ends the command before the request is
            // built.
            if (fields->passwordStdin && !ReadPasswordLine(context, settings.password)) {
                return kExitUsage;
            }
            settings.fileType = ExpandFileType(settings.fileType, UploadFileTypes());
            settings.delay = std::to_string(fields->delay);
            settings.commandKey = NextCommandKey();
            // Whether the instance is sent is decided from the expanded type text, so the
            // expansion above must come first.
            const bool instance = UploadTypeTakesInstance(settings.fileType);
            return OperationCommand(context).run(
                args->device, MakeUploadRequest(settings, instance), Resolve(*args, context));
        };
    });
}

}  // namespace

void AddDeviceAction(CLI::App& app, CliContext& context, Action& action, const char* name,
                     const char* help, std::function<OperationRequest()> make,
                     std::function<bool(int* code)> check) {
    auto args = std::make_shared<OperationArgs>();
    // Shared so the confirm lambda, created inside the action, still reads the parsed --yes.
    auto yes = std::make_shared<bool>(false);
    CLI::App* command = app.add_subcommand(name, help);
    AddSessionOptions(command, *args);
    command->add_flag("--yes,-y", *yes,
                      "Do not ask for confirmation (required without a terminal)");
    command->callback([&context, &action, args, yes, make, check] {
        action = [&context, args, yes, make, check] {
            // check runs before run looks up the device; a false result ends the command with the
            // code it set, or kExitUsage if it set none.
            if (int code = kExitUsage; check && !check(&code)) return code;
            // run calls the confirm lambda only after the device is found and the request passes
            // its text checks, so the question is never asked for a request that would be refused.
            return OperationCommand(context).run(
                args->device, make(), Resolve(*args, context), false,
                [&context, yes](int* code) { return ConfirmAction(context, *yes, code); });
        };
    });
}

void AddOperationCommands(CLI::App& app, CliContext& context, Action& action) {
    AddGet(app, context, action);
    AddStats(app, context, action);
    AddSet(app, context, action);
    AddPing(app, context, action);
    AddDownload(app, context, action);
    AddUpload(app, context, action);
    // Reboot and factory reset take only the session options and --yes, so a plain request maker
    // and no check are enough.
    AddDeviceAction(app, context, action, "reboot", "Reboot the device (asks first)",
                    MakeRebootRequest);
    AddDeviceAction(app, context, action, "factory-reset",
                    "Reset the device to its factory settings (asks first)",
                    MakeFactoryResetRequest);
    // Registered last, after the operation subcommands above.
    AddRpcCommands(app, context, action);
}

}  // namespace halyard::cli
