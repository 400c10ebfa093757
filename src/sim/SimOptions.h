#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace halyard {

enum class CrAuth { Digest, Basic, None };
// Which challenges of the ACS the gateway answers: a real device often
// answers one scheme only.
enum class AcsAuth { Any, Digest, Basic };

// Everything the simulated gateway is told on its command line.
struct SimOptions {
    std::string acsUrl;
    std::string acsUsername;
    std::string acsPassword;
    AcsAuth acsAuth = AcsAuth::Any;
    // An https:// ACS: the certificate is checked against this file (the
    // operator's exported certificate), or not at all (lab use only).
    std::string acsCaFile;
    bool acsInsecure = false;

    std::string listenAddress = "127.0.0.1";
    std::uint16_t listenPort = 7547;  // 0: any free port
    std::string crPath = "/";
    CrAuth crAuth = CrAuth::Digest;
    std::string crUsername;
    std::string crPassword;

    std::string model = "tr098";  // the built-in model: "tr098" or "tr181"
    std::string dataModelFile;    // CSV; empty: the built-in model
    std::size_t generate = 0;     // synthetic host parameters added
    // The DeviceId this gateway informs with (and its DeviceInfo holds);
    // empty: the model's own, so two simulators can be told apart.
    std::string serialNumber;
    std::string oui;
    std::string productClass;
    std::string manufacturer;

    bool informNow = false;        // a "1 BOOT" session at start-up
    unsigned periodicSeconds = 0;  // 0: no periodic sessions
    bool verbose = false;

    // A session that fails on the way (no connection, a broken connection, an
    // HTTP status other than 200, 204 or 401) is tried again after a wait
    // drawn between m*(k/1000)^(n-1) and m*(k/1000)^n seconds for the n-th
    // retry; 0 for the minimum: never retried.
    double retryMinWaitSeconds = 5;
    unsigned retryIntervalMultiplier = 2000;

    // Quirks, each seen on the wire by a test.
    std::string cwmpPrefix = "cwmp";
    std::string cwmpNamespace = "1-0";  // urn:dslforum-org:cwmp-<this>
    bool chunked = false;
    bool noKeepAlive = false;
    std::vector<std::string> faultPaths;
    std::vector<std::string> faultRpcs;  // RPCs answered with fault 9002
    // RPCs the device lacks: fault 9000, and not listed by GetRPCMethods.
    std::vector<std::string> unsupportedRpcs;
    unsigned slowReplyMs = 0;
    bool transferStatus0 = false;
    double transferCompleteDelaySeconds = 0;  // 0: reported in the session right after
    bool writableAsText = false;              // Writable "true"/"false", not "1"/"0"
    bool noCwmpId = false;                    // replies to the ACS carry no SOAP Header
    unsigned crStatus = 200;                  // 200 or 204 for an accepted connection request
    bool valuesByNameOnly = false;            // GetParameterValues of a partial path: 9005
    // GetParameterValues of a partial path: the connection closed unanswered,
    // the session tried again two seconds later.
    bool dropOnBranchValues = false;
    bool askRpcMethods = false;  // GetRPCMethods to the ACS before the empty POST

    // Where verbose lines go; stderr when empty.
    std::function<void(const std::string&)> logSink;
};

}  // namespace halyard
