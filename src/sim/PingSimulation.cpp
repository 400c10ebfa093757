#include "sim/PingSimulation.h"

#include <arpa/inet.h>

#include <charconv>
#include <functional>
#include <string>

namespace halyard {

namespace {

const std::string kBase = "InternetGatewayDevice.IPPingDiagnostics.";

unsigned ReadUnsigned(const DataModel& model, const char* name, unsigned fallback) {
    const std::string* text = model.value(kBase + name);
    unsigned value = 0;
    if (!text) return fallback;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    return ec == std::errc() && end == text->data() + text->size() ? value : fallback;
}

void WriteResults(DataModel& model, const char* state, unsigned success, unsigned failure,
                  unsigned average, unsigned minimum, unsigned maximum) {
    model.setValue(kBase + "DiagnosticsState", state);
    model.setValue(kBase + "SuccessCount", std::to_string(success));
    model.setValue(kBase + "FailureCount", std::to_string(failure));
    model.setValue(kBase + "AverageResponseTime", std::to_string(average));
    model.setValue(kBase + "MinimumResponseTime", std::to_string(minimum));
    model.setValue(kBase + "MaximumResponseTime", std::to_string(maximum));
}

bool IsHostName(std::string_view host) {
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-') {
        return false;
    }
    bool letter = false;
    for (char c : host) {
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool ok = alpha || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!ok) return false;
        letter = letter || alpha;
    }
    return letter && host.find("..") == std::string_view::npos;
}

}  // namespace

bool IsPingableHost(std::string_view host) {
    std::string text(host);
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) == 1) return address.s_addr != 0;
    return IsHostName(host);
}

void RunSimulatedPing(DataModel& model) {
    const std::string* hostText = model.value(kBase + "Host");
    std::string host = hostText ? *hostText : std::string();
    unsigned repetitions = ReadUnsigned(model, "NumberOfRepetitions", 4);
    unsigned timeout = ReadUnsigned(model, "Timeout", 4000);
    unsigned size = ReadUnsigned(model, "DataBlockSize", 32);
    if (repetitions == 0) repetitions = 1;
    if (!IsPingableHost(host)) {
        WriteResults(model, "Error_CannotResolveHostName", 0, repetitions, 0, 0, 0);
        return;
    }
    std::size_t seed = std::hash<std::string>{}(host);
    bool loopback = host.starts_with("127.") || host == "localhost";
    unsigned minimum = loopback ? 0 : 4 + static_cast<unsigned>(seed % 40) + size / 1000;
    unsigned maximum = minimum + 1 + static_cast<unsigned>((seed / 64) % 9);
    if (timeout < minimum) {
        WriteResults(model, "Complete", 0, repetitions, 0, 0, 0);
        return;
    }
    WriteResults(model, "Complete", repetitions, 0, (minimum + maximum) / 2, minimum, maximum);
}

}  // namespace halyard
