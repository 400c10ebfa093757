// Prints how long halyard-cpe-sim takes to build its model and its largest
// replies at scale: GetParameterNames and GetParameterValues of the Hosts
// branch with N generated host parameters (default 100,000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/DefaultModel.h"
#include "sim/RpcHandler.h"

namespace {

// Wall time since start, in fractional milliseconds; steady_clock keeps the figures unaffected by
// system clock changes.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Wraps a body in a minimal envelope with a cwmp:ID header, as an ACS request arrives at the
// simulator; the id lets each request be told apart.
std::string Request(const char* id, const std::string& body) {
    return std::string(
               "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/"
               "envelope/\"><SOAP-ENV:Header><cwmp:ID>") +
           id + "</cwmp:ID></SOAP-ENV:Header><SOAP-ENV:Body>" + body +
           "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

}  // namespace

int main(int argc, char** argv) {
    // strtoul with base 10: a non-numeric argument gives 0, so the model is built with no
    // generated hosts.
    std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    const std::string hosts = "InternetGatewayDevice.LANDevice.1.Hosts.";

    // The first timing covers both the default model and the generated hosts, so the printed
    // figure is their sum.
    auto start = std::chrono::steady_clock::now();
    halyard::DataModel model = halyard::BuildDefaultModel();
    halyard::AddGeneratedHosts(model, count);
    std::printf("model of %zu entries built in %.1f ms\n", model.size(), MillisecondsSince(start));

    halyard::SimOptions options;
    halyard::AfterSession after;
    halyard::RpcContext context{model, options, after, nullptr};
    // NextLevel 0 asks for every name below Hosts, not just its direct children, so the names
    // reply grows with count like the values reply.
    const std::pair<const char*, std::string> requests[] = {
        {"names", Request("n", "<cwmp:GetParameterNames><ParameterPath>" + hosts +
                                   "</ParameterPath><NextLevel>0</NextLevel>"
                                   "</cwmp:GetParameterNames>")},
        {"values", Request("v", "<cwmp:GetParameterValues><ParameterNames><string>" + hosts +
                                    "</string></ParameterNames></cwmp:GetParameterValues>")},
    };
    for (const auto& [what, request] : requests) {
        // Each request is answered three times so the first run, which pays any one-time costs,
        // can be compared with the later ones.
        for (int run = 0; run < 3; ++run) {
            start = std::chrono::steady_clock::now();
            std::string why;
            // A failed answer leaves reply empty with the reason in why; the benchmark then stops
            // with exit status 1 rather than printing a misleading size.
            auto reply = halyard::AnswerAcsRequest(request, context, &why);
            double elapsed = MillisecondsSince(start);
            if (!reply) {
                std::fprintf(stderr, "%s: %s\n", what, why.c_str());
                return 1;
            }
            std::printf("%s reply: %zu bytes in %.1f ms\n", what, reply->size(), elapsed);
        }
    }
    return 0;
}
