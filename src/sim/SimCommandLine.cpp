/*
 * Turns halyard-cpe-sim's arguments into a SimOptions: each flag is registered with a CLI11 app
 * and bound straight to an options field, then the command line is parsed once. Checks CLI11 is
 * not given run afterwards: the --listen text is split into address and port, the CWMP prefix is
 * checked, and so is the connection request status. Each failed check writes one line to `err`,
 * sets the exit code to 2 and returns nothing. Only when every check passes are the authentication
 * names lowered and mapped to their enums, and the exit code set to 0.
 */
#include "sim/SimCommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "HalyardProject.h"
#include "sim/RpcHandler.h"

namespace halyard {

namespace {

bool SplitListen(const std::string& text, SimOptions& options) {
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    unsigned port = 0;
    const char* begin = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(begin, end, port);
    // begin == end rejects "host:" with no digits, stop != end rejects trailing text such as
    // "7547x", and the 65535 bound rejects numbers that fit an unsigned but not the 16-bit port.
    if (begin == end || ec != std::errc() || stop != end || port > 65535) return false;
    options.listenAddress = text.substr(0, colon);
    options.listenPort = static_cast<std::uint16_t>(port);
    return true;
}

}  // namespace

std::optional<SimOptions> ParseSimCommandLine(int argc, const char* const* argv, int* exitCode,
                                              std::ostream& out, std::ostream& err) {
    SimOptions options;
    // The default text is split by SplitListen below like any given value, so it yields the same
    // address and port the SimOptions defaults hold.
    std::string listen = "127.0.0.1:7547";
    std::string auth = "digest";
    // The keys are lowercase: the option check accepts any case, so the text is lowered before the
    // lookup further down.
    const std::map<std::string, CrAuth> authNames = {
        {"digest", CrAuth::Digest}, {"basic", CrAuth::Basic}, {"none", CrAuth::None}};

    // Named here, not after argv[0], so --help reads the same from any folder.
    CLI::App app{"halyard-cpe-sim: a simulated TR-069 home gateway", "halyard-cpe-sim"};
    app.set_version_flag("--version", std::string("halyard-cpe-sim ") + kHalyardVersion,
                         "print the version and exit");
    app.add_option("--acs-url", options.acsUrl, "URL of the ACS")->required();
    app.add_option("--acs-username", options.acsUsername, "user name for the ACS");
    app.add_option("--acs-password", options.acsPassword, "password for the ACS");
    // Kept so --acs-insecure can exclude it: giving both options makes parsing fail with a
    // ParseError.
    auto* acsCa = app.add_option("--acs-ca", options.acsCaFile,
                                 "for an https:// ACS URL: trust the certificate in this PEM file "
                                 "(halyard-cli acs-certificate --export)");
    app.add_flag("--acs-insecure", options.acsInsecure,
                 "for an https:// ACS URL: do not check the ACS certificate at all (lab use)")
        ->excludes(acsCa);
    // Left as "any" unless given; only "digest" and "basic" pick a single scheme below.
    std::string acsAuth = "any";
    app.add_option("--acs-auth", acsAuth,
                   "ACS challenges answered: digest, basic or any (whichever the ACS offers)")
        ->check(CLI::IsMember({"digest", "basic", "any"}, CLI::ignore_case))
        ->capture_default_str();
    app.add_option("--listen", listen, "connection request address ADDR:PORT (port 0: any)")
        ->capture_default_str();
    app.add_option("--cr-path", options.crPath, "connection request path")->capture_default_str();
    app.add_option("--cr-auth", auth, "connection request authentication: digest, basic or none")
        ->check(CLI::IsMember({"digest", "basic", "none"}, CLI::ignore_case))
        ->capture_default_str();
    app.add_option("--cr-username", options.crUsername, "connection request user name");
    app.add_option("--cr-password", options.crPassword, "connection request password");
    // Kept so --data-model can exclude it: a CSV file and a named built-in model cannot both be
    // asked for.
    auto* model =
        app.add_option("--model", options.model,
                       "built-in data model: tr098 (InternetGatewayDevice.) or tr181 (Device.)")
            ->check(CLI::IsMember({"tr098", "tr181"}))
            ->capture_default_str();
    app.add_option("--data-model", options.dataModelFile, "data model CSV file")->excludes(model);
    app.add_option("--generate", options.generate,
                   "add N synthetic host parameters (to the Hosts table of the model's root)");
    app.add_option("--serial", options.serialNumber,
                   "the serial number this gateway informs with (DeviceInfo.SerialNumber)");
    app.add_option("--oui", options.oui,
                   "the manufacturer OUI this gateway informs with (DeviceInfo.ManufacturerOUI)");
    app.add_option("--product-class", options.productClass,
                   "the product class this gateway informs with (DeviceInfo.ProductClass)");
    app.add_option("--manufacturer", options.manufacturer,
                   "the manufacturer this gateway informs with (DeviceInfo.Manufacturer)");
    app.add_flag("--inform-now", options.informNow, "open a \"1 BOOT\" session at start-up");
    app.add_option("--periodic", options.periodicSeconds,
                   "open a \"2 PERIODIC\" session every N seconds");
    app.add_flag("--verbose", options.verbose, "tell what happens on stderr");
    app.add_option("--retry-min-wait", options.retryMinWaitSeconds,
                   "M: a session the ACS did not answer (or answered with an HTTP status other "
                   "than 200, 204 and 401) is tried again; the n-th retry waits between "
                   "M*(K/1000)^(n-1) and M*(K/1000)^n seconds (0: never retry)")
        ->check(CLI::Range(0.0, 1e6))
        ->capture_default_str();
    // At least 1000, so K/1000 is at least 1 and each retry window is no shorter than the one
    // before it.
    app.add_option("--retry-interval-multiplier", options.retryIntervalMultiplier,
                   "K of the retry wait above")
        ->check(CLI::Range(1000u, 65535u))
        ->capture_default_str();
    app.add_option("--cwmp-prefix", options.cwmpPrefix, "namespace prefix for CWMP elements");
    app.add_option("--cwmp-namespace", options.cwmpNamespace,
                   "CWMP namespace urn:dslforum-org:cwmp-V, V one of 1-0 to 1-4")
        ->check(CLI::IsMember({"1-0", "1-1", "1-2", "1-3", "1-4"}))
        ->capture_default_str();
    app.add_flag("--chunked", options.chunked, "send request bodies chunked");
    app.add_flag("--no-keep-alive", options.noKeepAlive, "a new connection for every POST");
    // One value per occurrence, and TakeAll keeps every occurrence, so repeating the flag adds
    // paths rather than replacing them.
    app.add_option("--fault-path", options.faultPaths, "answer 9005 for this path (repeatable)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // The methods are named in the description, separated by blanks: CLI11
    // would print the set after the type as one word far wider than a
    // terminal or a man page.
    const auto rpcNames = CLI::IsMember(SupportedRpcMethods()).description("");
    // Joins the method names as "A, B, C": the first name gets no separator before it.
    std::string rpcList;
    for (const std::string& method : SupportedRpcMethods()) {
        rpcList += (rpcList.empty() ? "" : ", ") + method;
    }
    // The same check object serves this option and --unsupported-rpc, so both accept exactly the
    // names SupportedRpcMethods gives.
    app.add_option("--fault-rpc", options.faultRpcs,
                   "answer this RPC with fault 9002 \"Internal error\" and do nothing "
                   "(repeatable); RPC is one of " +
                       rpcList)
        ->type_name("RPC")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(rpcNames);
    app.add_option("--unsupported-rpc", options.unsupportedRpcs,
                   "support no such RPC: fault 9000 \"Method not supported\", and left out "
                   "of GetRPCMethods (repeatable); RPC as for --fault-rpc")
        ->type_name("RPC")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(rpcNames);
    app.add_option("--slow-reply", options.slowReplyMs, "wait MS milliseconds before each POST");
    app.add_flag("--transfer-status-0", options.transferStatus0,
                 "finish Download and Upload before replying (Status 0)");
    app.add_option("--transfer-complete-delay", options.transferCompleteDelaySeconds,
                   "report a Download or Upload (\"7 TRANSFER COMPLETE\") in a session of its "
                   "own, S seconds after the session that asked for it ended")
        ->check(CLI::Range(0.0, 1e6))
        ->capture_default_str();
    app.add_flag("--writable-as-text", options.writableAsText,
                 "GetParameterNames writes Writable as true/false instead of 1/0");
    app.add_flag("--no-cwmp-id", options.noCwmpId,
                 "replies to the ACS's requests (faults included) carry no SOAP Header, so no "
                 "cwmp:ID; the device's own Inform, TransferComplete and GetRPCMethods keep "
                 "theirs");
    // Any unsigned number gets through parsing; the 200-or-204 rule is enforced after the parse.
    app.add_option("--cr-status", options.crStatus,
                   "HTTP status of an accepted connection request: 200 or 204 (No Content)")
        ->capture_default_str();
    app.add_flag("--values-by-name-only", options.valuesByNameOnly,
                 "GetParameterValues of a partial path (ending in \".\") gets fault 9005; full "
                 "names only");
    app.add_flag("--drop-on-branch-values", options.dropOnBranchValues,
                 "GetParameterValues of a partial path: close the connection without an "
                 "answer, and inform again two seconds later");
    app.add_flag("--ask-rpc-methods", options.askRpcMethods,
                 "right after the InformResponse (before any TransferComplete), send "
                 "GetRPCMethods to the ACS, then go on as usual");
    try {
        // On a ParseError, app.exit prints help or version text to `out` and errors to `err`, and
        // returns the exit code: 0 for --help and --version.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        *exitCode = app.exit(e, out, err);
        return std::nullopt;
    }
    // Runs after parsing, so the default listen text passes through the same check as a given one.
    if (!SplitListen(listen, options)) {
        err << "--listen: expected ADDR:PORT, got \"" << listen << "\"\n";
        *exitCode = 2;
        return std::nullopt;
    }
    // The prefix is written unescaped into tag names and into the xmlns attribute of every
    // envelope, so it must be non-empty and free of characters that would break that markup.
    if (options.cwmpPrefix.empty() ||
        options.cwmpPrefix.find_first_of(":<>\"&' ") != std::string::npos) {
        err << "--cwmp-prefix: not a usable namespace prefix\n";
        *exitCode = 2;
        return std::nullopt;
    }
    // An accepted connection request must get 200 or 204 back, so anything else stops start-up.
    if (options.crStatus != 200 && options.crStatus != 204) {
        err << "--cr-status: 200 or 204 only, got " << options.crStatus << "\n";
        *exitCode = 2;
        return std::nullopt;
    }
    std::transform(auth.begin(), auth.end(), auth.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // After lowering, `auth` is one of the map's three keys, because the option check accepted
    // only those names, in any case.
    options.crAuth = authNames.at(auth);
    std::transform(acsAuth.begin(), acsAuth.end(), acsAuth.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Anything other than "digest" or "basic" can only be "any" here, since the check allowed no
    // other names.
    options.acsAuth = acsAuth == "digest"  ? AcsAuth::Digest
                      : acsAuth == "basic" ? AcsAuth::Basic
                                           : AcsAuth::Any;
    // Only a warning: the options are still returned and the program goes on.
    if (options.acsInsecure) {
        err << "WARNING: --acs-insecure: the ACS certificate is not checked; anyone on the path "
               "can read and change this device's sessions.\n";
    }
    *exitCode = 0;
    return options;
}

}  // namespace halyard
