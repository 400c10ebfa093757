/*
 * Simulates a traceroute diagnostic inside the data model. It reads Host, NumberOfTries and
 * MaxHopCount under the TR-181 or TR-098 object, replaces the RouteHops table with made-up hops,
 * and writes DiagnosticsState, RouteHopsNumberOfEntries and ResponseTime. The hop count, addresses
 * and round-trip times all come from a hash of the host text, so within one process the same host
 * always gets the same route. A loopback host gets one hop and other hosts three to five, cut
 * short by MaxHopCount.
 */
#include "sim/TraceRouteSimulation.h"

#include <algorithm>
#include <functional>
#include <string>

#include "sim/DiagnosticsSettings.h"
#include "sim/PingSimulation.h"

namespace halyard {

namespace {

// The diagnostic's object and its hops' field names, which TR-181 shortened.
struct TraceRouteObject {
    std::string base;
    const char* host;
    const char* address;
    const char* error;
    const char* times;
};

const TraceRouteObject kTr098 = {"InternetGatewayDevice.TraceRouteDiagnostics.", "HopHost",
                                 "HopHostAddress", "HopErrorCode", "HopRTTimes"};
const TraceRouteObject kTr181 = {"Device.IP.Diagnostics.TraceRoute.", "Host", "HostAddress",
                                 "ErrorCode", "RTTimes"};

// The TR-181 object is chosen only when its DiagnosticsState exists; any other model is treated as
// TR-098.
const TraceRouteObject& TraceRouteObjectOf(const DataModel& model) {
    return model.find(kTr181.base + "DiagnosticsState") ? kTr181 : kTr098;
}

// The address hop `hop` (from 1) of `count` answers from: the home router,
// the ISP's gateway, routers of a documentation network, then the host.
std::string HopAddress(unsigned hop, unsigned count, const std::string& host, std::size_t seed) {
    // The last hop is the host itself only when it is dotted-number text IsPingableHost accepts; a
    // host name gets 198.51.100.x, with x from 1 to 250.
    if (hop == count) {
        return IsPingableHost(host) && host.find_first_not_of("0123456789.") == std::string::npos
                   ? host
                   : "198.51.100." + std::to_string(1 + seed % 250);
    }
    if (hop == 1) return "192.168.1.1";
    if (hop == 2) return "10.64.0.1";
    // Example: hop 3 with seed % 10 == 7 gives 203.0.113.37.
    return "203.0.113." + std::to_string(hop * 10 + seed % 10);
}

// "4,5,4": the time of each try in milliseconds.
std::string HopTimes(unsigned hop, unsigned tries, std::size_t seed) {
    std::string times;
    for (unsigned t = 0; t < tries; ++t) {
        if (!times.empty()) times += ",";
        // Example: hop 2, seed 9 and three tries give 6+9%4, 6+4%4 and 6+3%4, that is "7,6,9".
        times += std::to_string(hop * 3 + (seed / (t + 1)) % 4);
    }
    return times;
}

void ClearHops(DataModel& model, const std::string& base) {
    // Removing and re-adding the table empties it, so hops from an earlier, longer run do not
    // linger.
    model.removeObject(base + "RouteHops.");
    model.addObject(base + "RouteHops.");
}

void Finish(DataModel& model, const std::string& base, const char* state, unsigned hops,
            unsigned responseTime) {
    model.setValue(base + "DiagnosticsState", state);
    model.setValue(base + "RouteHopsNumberOfEntries", std::to_string(hops));
    model.setValue(base + "ResponseTime", std::to_string(responseTime));
}

}  // namespace

bool IsTraceRouteParameter(std::string_view name, std::string_view parameter) {
    return IsParameterOfObject(name, parameter,
                               {"TraceRouteDiagnostics.", "Diagnostics.TraceRoute."});
}

void RunSimulatedTraceRoute(DataModel& model) {
    const TraceRouteObject& object = TraceRouteObjectOf(model);
    const std::string& base = object.base;
    const std::string* hostText = model.value(base + "Host");
    const std::string host = hostText ? *hostText : std::string();
    const unsigned tries = std::clamp(ReadUnsigned(model, base, "NumberOfTries", 3), 1u, 3u);
    const unsigned maxHops = std::clamp(ReadUnsigned(model, base, "MaxHopCount", 30), 1u, 64u);
    // Cleared before the host check, so a failed lookup leaves no hops from a previous run.
    ClearHops(model, base);
    if (!IsPingableHost(host)) return Finish(model, base, "Error_CannotResolveHostName", 0, 0);
    const std::size_t seed = std::hash<std::string>{}(host);
    const bool loopback = host.starts_with("127.") || host == "localhost";
    // seed % 3 is 0 to 2, so a host that is not loopback needs 3 to 5 hops.
    const unsigned needed = loopback ? 1 : 3 + static_cast<unsigned>(seed % 3);
    const unsigned count = std::min(needed, maxHops);
    for (unsigned hop = 1; hop <= count; ++hop) {
        const std::string prefix = base + "RouteHops." + std::to_string(hop) + ".";
        // The address is computed against `needed`, not `count`, so when MaxHopCount cuts the
        // route short the last hop written is a router, not the host.
        const std::string address = HopAddress(hop, needed, host, seed);
        // The final hop's Host field holds the host text as given (possibly a name); every other
        // hop repeats its address.
        model.addParameter(prefix + object.host, hop == needed ? host : address, "xsd:string",
                           false);
        model.addParameter(prefix + object.address, address, "xsd:string", false);
        model.addParameter(prefix + object.error, "0", "xsd:unsignedInt", false);
        model.addParameter(prefix + object.times, HopTimes(hop, tries, seed), "xsd:string", false);
    }
    // A route cut short reports only the hops written, with a ResponseTime of 0.
    if (count < needed) return Finish(model, base, "Error_MaxHopCountExceeded", count, 0);
    // A completed route reports 3 ms per hop: four hops give a ResponseTime of 12.
    Finish(model, base, "Complete", count, count * 3);
}

}  // namespace halyard
