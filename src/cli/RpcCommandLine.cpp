/*
 * Registers seven CLI11 subcommands, each named in its help text after one RPC to a device. Every
 * Add function keeps the values its options fill in objects owned by shared_ptr and captured by
 * its lambdas, so they stay alive after the Add function returns. In add-object and
 * set-attributes, parsing only stores a lambda in `action`; the request is built and run when the
 * caller later runs that action. `context` and `action` are captured by reference and must outlive
 * the app.
 */
#include <memory>
#include <ostream>
#include <string>

#include "cli/CliContext.h"
#include "cli/ExitCodes.h"
#include "cli/OperationArgs.h"
#include "results/Notification.h"
#include "session/OperationRequests.h"

namespace halyard::cli {

namespace {

// A usage error for a PATH of the wrong shape, or true.
bool CheckPath(CliContext& context, const std::string& path, bool instance, int* code) {
    // Add-object wants an object path and delete-object an instance path. On the wrong shape this
    // prints which shape was expected, stores kExitUsage in *code and returns false; on success
    // *code is left alone.
    if (instance ? IsInstancePath(path) : IsObjectPath(path)) return true;
    context.err << "Error: " << path
                << (instance ? " is not an instance path (it ends with a number and \".\", "
                               "e.g. ...PortMapping.3.)."
                             : " is not an object path (it ends with \".\").")
                << std::endl;
    *code = kExitUsage;
    return false;
}

void AddAddObject(CLI::App& app, CliContext& context, Action& action) {
    auto args = std::make_shared<OperationArgs>();
    auto path = std::make_shared<std::string>();
    CLI::App* command = app.add_subcommand(
        "add-object",
        "Add an instance of a multi-instance object (AddObject); prints its instance number");
    AddSessionOptions(command, *args);
    command->add_option("PATH", *path, "Object path ending with \".\", e.g. ...PortMapping.")
        ->required();
    // CLI11 runs this callback when the subcommand is parsed. It only stores the work in `action`,
    // so the path check and the request happen when the caller runs the action.
    command->callback([&context, &action, args, path] {
        action = [&context, args, path] {
            // code starts at 0 and is returned only after CheckPath has set it to kExitUsage.
            if (int code = 0; !CheckPath(context, *path, false, &code)) return code;
            return OperationCommand(context).run(args->device, MakeAddObjectRequest(*path),
                                                 Resolve(*args, context), false);
        };
    });
}

void AddDeleteObject(CLI::App& app, CliContext& context, Action& action) {
    auto path = std::make_shared<std::string>();
    AddDeviceAction(
        app, context, action, "delete-object",
        "Delete an instance with all it holds (DeleteObject; asks first)",
        [path] { return MakeDeleteObjectRequest(*path); },
        [&context, path](int* code) { return CheckPath(context, *path, true, code); });
    // get_subcommand looks the subcommand up by name, so this must follow AddDeviceAction, which
    // was given the same name. The path bound here is the one the two lambdas above read through
    // the shared pointer.
    app.get_subcommand("delete-object")
        ->add_option("PATH", *path, "Instance path, e.g. ...PortMapping.3.")
        ->required();
}

void AddGetAttributes(CLI::App& app, CliContext& context, Action& action) {
    auto args = std::make_shared<OperationArgs>();
    auto path = std::make_shared<std::string>();
    CLI::App* command = app.add_subcommand(
        "get-attributes",
        "Read the notification and access list of a parameter or of every parameter below a\n"
        "partial path (GetParameterAttributes)");
    AddSessionOptions(command, *args);
    command->add_option("PATH", *path, "Full name, or partial path ending with \".\"")->required();
    OnParsed(command, context, action, args, [path] { return MakeGetAttributesRequest(*path); });
}

void AddSetAttributes(CLI::App& app, CliContext& context, Action& action) {
    auto args = std::make_shared<OperationArgs>();
    // Neither option is required by CLI11, and IsMember rejects any other word at parse time, so
    // below each value is either empty or one of the listed words.
    struct Fields {
        std::string name, notification, accessList;
    };
    auto fields = std::make_shared<Fields>();
    CLI::App* command = app.add_subcommand("set-attributes",
                                           "Change the notification or access list of a parameter "
                                           "(SetParameterAttributes)");
    AddSessionOptions(command, *args);
    command->add_option("NAME", fields->name, "Full name, or partial path ending with \".\"")
        ->required();
    command->add_option("--notification", fields->notification, "off|passive|active")
        ->check(CLI::IsMember({"off", "passive", "active"}));
    command
        ->add_option("--access-list", fields->accessList,
                     "Subscriber (the subscriber may write it too) or none")
        ->check(CLI::IsMember({"Subscriber", "none"}));
    command->callback([&context, &action, args, fields] {
        action = [&context, args, fields] {
            // The rule that at least one of the two options is given is checked only when the
            // action runs, and a breach is reported as a usage error.
            if (fields->notification.empty() && fields->accessList.empty()) {
                context.err << "Error: set-attributes needs --notification or --access-list."
                            << std::endl;
                return kExitUsage;
            }
            AttributeChange change;
            change.name = fields->name;
            // -1 is kept whenever NotificationLevelOfWord gives no level for the word.
            change.notification = NotificationLevelOfWord(fields->notification).value_or(-1);
            // Giving --access-list marks the list as changed. "Subscriber" puts that one entry in
            // the list, while "none" leaves accessList as AttributeChange starts it.
            change.changeAccessList = !fields->accessList.empty();
            if (fields->accessList == "Subscriber") change.accessList = {"Subscriber"};
            return OperationCommand(context).run(args->device, MakeSetAttributesRequest({change}),
                                                 Resolve(*args, context), false);
        };
    });
}

void AddRpcMethods(CLI::App& app, CliContext& context, Action& action) {
    auto args = std::make_shared<OperationArgs>();
    CLI::App* command =
        app.add_subcommand("rpc-methods", "List the methods the device supports (GetRPCMethods)");
    AddSessionOptions(command, *args);
    OnParsed(command, context, action, args, [] { return MakeRpcMethodsRequest(); });
}

void AddScheduleInform(CLI::App& app, CliContext& context, Action& action) {
    auto args = std::make_shared<OperationArgs>();
    // SECONDS is required, so the 0 this starts with is always replaced by the typed value.
    auto seconds = std::make_shared<std::uint32_t>(0);
    CLI::App* command = app.add_subcommand(
        "schedule-inform", "Have the device open a session of its own later (ScheduleInform)");
    AddSessionOptions(command, *args);
    command->add_option("SECONDS", *seconds, "Delay before the device's session")->required();
    OnParsed(
        command, context, action, args, [seconds] { return MakeScheduleInformRequest(*seconds); },
        false);
}

void AddTraceRoute(CLI::App& app, CliContext& context, Action& action) {
    auto args = std::make_shared<OperationArgs>();
    struct Numbers {
        std::string host;
        // Defaults are 3 tries, 5000 ms per try, 38-byte data blocks and 30 hops;
        // capture_default_str shows them in the help.
        unsigned tries = 3, timeout = 5000, size = 38, maxHops = 30;
    };
    auto trace = std::make_shared<Numbers>();
    CLI::App* command = app.add_subcommand(
        "traceroute", "Have the device trace the route to HOST; one row per hop field");
    AddSessionOptions(command, *args);
    command->add_option("HOST", trace->host, "Host to trace the route to")->required();
    command->add_option("--tries", trace->tries, "Tries per hop (1 to 3)")
        ->capture_default_str()
        ->check(CLI::Range(1u, 3u));
    command->add_option("--try-timeout", trace->timeout, "Timeout of each try in MS")
        ->capture_default_str()
        ->check(CLI::Range(1u, 4294967295u));
    command->add_option("--size", trace->size, "Data block size in BYTES")
        ->capture_default_str()
        ->check(CLI::Range(1u, 65535u));
    command->add_option("--max-hops", trace->maxHops, "Most hops to try (1 to 64)")
        ->capture_default_str()
        ->check(CLI::Range(1u, 64u));
    OnParsed(command, context, action, args, [trace] {
        TraceRouteSettings settings;
        settings.host = trace->host;
        // The settings hold decimal text, so the defaults become "3", "5000", "38" and "30".
        settings.tries = std::to_string(trace->tries);
        settings.timeout = std::to_string(trace->timeout);
        settings.size = std::to_string(trace->size);
        settings.maxHops = std::to_string(trace->maxHops);
        return MakeTraceRouteRequest(settings);
    });
}

}  // namespace

// All seven subcommands share one context and one action slot.
void AddRpcCommands(CLI::App& app, CliContext& context, Action& action) {
    AddAddObject(app, context, action);
    AddDeleteObject(app, context, action);
    AddGetAttributes(app, context, action);
    AddSetAttributes(app, context, action);
    AddRpcMethods(app, context, action);
    AddScheduleInform(app, context, action);
    AddTraceRoute(app, context, action);
}

}  // namespace halyard::cli
