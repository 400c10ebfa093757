/*
 * Simulates the ping diagnostic inside a DataModel without sending traffic. RunSimulatedPing works
 * under the TR-181 object when its DiagnosticsState exists, and under the TR-098 one otherwise. It
 * reads the repetitions, timeout and data block size, falling back to defaults. It checks the host
 * text with IsPingableHost, then derives response times from a hash of that text. WriteResults
 * stores the state, counts and times under the chosen base. IsPingableHost accepts a nonzero
 * dotted IPv4 address, or else a name that passes IsHostName.
 */
#include "sim/PingSimulation.h"

#include <arpa/inet.h>

#include <functional>
#include <string>

#include "sim/DiagnosticsSettings.h"

namespace halyard {

namespace {

const std::string kTr098Base = "InternetGatewayDevice.IPPingDiagnostics.";
const std::string kTr181Base = "Device.IP.Diagnostics.IPPing.";

std::string PingObjectOf(const DataModel& model) {
    // Probes a single parameter; a model holding both objects is treated as TR-181.
    return model.find(kTr181Base + "DiagnosticsState") ? kTr181Base : kTr098Base;
}

struct PingResults {
    const char* state;
    // Each value is written as decimal text; WriteResults also stores the three times multiplied
    // by 1000.
    unsigned success, failure, average, minimum, maximum;  // times in milliseconds
};

void WriteResults(DataModel& model, const std::string& base, const PingResults& r) {
    model.setValue(base + "DiagnosticsState", r.state);
    model.setValue(base + "SuccessCount", std::to_string(r.success));
    model.setValue(base + "FailureCount", std::to_string(r.failure));
    model.setValue(base + "AverageResponseTime", std::to_string(r.average));
    model.setValue(base + "MinimumResponseTime", std::to_string(r.minimum));
    model.setValue(base + "MaximumResponseTime", std::to_string(r.maximum));
    // TR-181's microsecond twins; a model without them keeps nothing.
    model.setValue(base + "AverageResponseTimeDetailed", std::to_string(r.average * 1000));
    model.setValue(base + "MinimumResponseTimeDetailed", std::to_string(r.minimum * 1000));
    model.setValue(base + "MaximumResponseTimeDetailed", std::to_string(r.maximum * 1000));
}

bool IsHostName(std::string_view host) {
    // 253 characters is the longest host name allowed; a leading dot or hyphen is refused at once.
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
    // At least one letter is required, so an all-digit text such as "1.2.3" fails. An empty label
    // such as "a..b" is refused as well.
    return letter && host.find("..") == std::string_view::npos;
}

}  // namespace

bool IsPingableHost(std::string_view host) {
    std::string text(host);
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) == 1) return address.s_addr != 0;
    return IsHostName(host);
}

bool IsPingParameter(std::string_view name, std::string_view parameter) {
    return IsParameterOfObject(name, parameter, {"IPPingDiagnostics.", "Diagnostics.IPPing."});
}

void RunSimulatedPing(DataModel& model) {
    const std::string base = PingObjectOf(model);
    const std::string* hostText = model.value(base + "Host");
    std::string host = hostText ? *hostText : std::string();
    unsigned repetitions = ReadUnsigned(model, base, "NumberOfRepetitions", 4);
    unsigned timeout = ReadUnsigned(model, base, "Timeout", 4000);
    unsigned size = ReadUnsigned(model, base, "DataBlockSize", 32);
    // Zero repetitions counts as one, so a failed run still reports at least one failure.
    if (repetitions == 0) repetitions = 1;
    if (!IsPingableHost(host)) {
        // An unusable host marks every repetition as failed and zeroes all the times.
        WriteResults(model, base, {"Error_CannotResolveHostName", 0, repetitions, 0, 0, 0});
        return;
    }
    // The same host text gives the same seed, and so the same times, within a run.
    std::size_t seed = std::hash<std::string>{}(host);
    bool loopback = host.starts_with("127.") || host == "localhost";
    // A non-loopback minimum is 4 to 43 ms, plus 1 ms per full 1000 bytes of data block. For
    // example, seed % 40 = 10 with size 2500 gives 4 + 10 + 2 = 16.
    unsigned minimum = loopback ? 0 : 4 + static_cast<unsigned>(seed % 40) + size / 1000;
    // The maximum lies 1 to 9 ms above the minimum, taken from bits of the seed above its low six.
    unsigned maximum = minimum + 1 + static_cast<unsigned>((seed / 64) % 9);
    // A timeout shorter than the minimum still reports "Complete", but with every repetition
    // failed.
    if (timeout < minimum) {
        WriteResults(model, base, {"Complete", 0, repetitions, 0, 0, 0});
        return;
    }
    // The average is the midpoint rounded down, e.g. minimum 16 and maximum 20 give 18.
    WriteResults(model, base,
                 {"Complete", repetitions, 0, (minimum + maximum) / 2, minimum, maximum});
}

}  // namespace halyard
