#pragma once

// What the benchmarks share about halyard-cpe-sim: where it is, starting it
// with a generated model, and the two replies it gives for a branch of that
// model, built by its own code.

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/DefaultModel.h"
#include "sim/RpcHandler.h"

extern char** environ;

namespace halyard::bench {

inline constexpr const char* kHosts = "InternetGatewayDevice.LANDevice.1.Hosts.";

// A program beside this one in the build's bin folder.
inline std::string SiblingProgram(const char* name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// The descriptor a child started with `handedFd` finds it at.
inline constexpr int kHandedFd = 3;

// Starts `args` (args[0] the program) with standard output (and, with
// `alsoErrors`, standard error) to /dev/null, and `handedFd`, when given, as
// its descriptor kHandedFd; -1 when it could not be started.
inline pid_t SpawnQuiet(std::vector<std::string> args, bool alsoErrors = false, int handedFd = -1) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (alsoErrors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Becomes the child's descriptor 3, open across the exec.
    if (handedFd >= 0) posix_spawn_file_actions_adddup2(&actions, handedFd, kHandedFd);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// halyard-cpe-sim with `count` generated hosts, its connection request
// guarded by cpe/secret.
inline pid_t SpawnSimulator(std::size_t count, std::uint16_t acsPort, std::uint16_t crPort) {
    return SpawnQuiet({SiblingProgram("halyard-cpe-sim"), "--acs-url",
                       "http://127.0.0.1:" + std::to_string(acsPort) + "/acs", "--listen",
                       "127.0.0.1:" + std::to_string(crPort), "--cr-username", "cpe",
                       "--cr-password", "secret", "--generate", std::to_string(count)});
}

inline std::string RequestEnvelope(const char* id, const std::string& body) {
    return std::string(
               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Header><cwmp:ID>") +
           id + "</cwmp:ID></soap:Header><soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

// The simulator's names and values replies for the Hosts branch of a model
// with `count` generated hosts; empty when it could not answer. With
// `answerMs`, the time its code took to answer both (the model's building
// left out, as the simulator does that before it listens).
inline std::vector<std::string> HostsReplies(std::size_t count, double* answerMs = nullptr) {
    DataModel model = BuildDefaultModel();
    AddGeneratedHosts(model, count);
    SimOptions options;
    AfterSession after;
    RpcContext context{model, options, after, nullptr};
    const std::string path = kHosts;
    std::vector<std::string> bodies;
    for (const auto& request :
         {RequestEnvelope("acs:GetNames", "<cwmp:GetParameterNames><ParameterPath>" + path +
                                              "</ParameterPath><NextLevel>0</NextLevel>"
                                              "</cwmp:GetParameterNames>"),
          RequestEnvelope("acs:GetValues", "<cwmp:GetParameterValues><ParameterNames><string>" +
                                               path +
                                               "</string></ParameterNames>"
                                               "</cwmp:GetParameterValues>")}) {
        std::string why;
        const auto start = std::chrono::steady_clock::now();
        auto reply = AnswerAcsRequest(request, context, &why);
        if (answerMs) {
            *answerMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
        }
        if (!reply) return {};
        bodies.push_back(std::move(*reply));
    }
    return bodies;
}

}  // namespace halyard::bench
