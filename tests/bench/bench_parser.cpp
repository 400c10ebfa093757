// Cost of reading a browse's two replies (names, then values) into an empty
// results table, against a bare pugixml load of the same bytes, and the peak
// heap of the largest case. Prints figures; checks nothing.
//
//   params=N ns_per_param=X bare_ns_per_param=Y ratio=R      (one line per size)
//   walk_only params=N ns_per_param=W ratio=R'               (the same, for WalkOnly)
//   scaling_100k_over_10k=S peak_over_body_bytes=M
//
// `bench-parser --once N` parses the N-parameter replies once, loads them
// bare once and walks them once, timing nothing: for counting instructions, which a loaded
// machine does not disturb, e.g.
//   valgrind --tool=callgrind --toggle-collect='*ParseBoth*' bench-parser --once 1000
//   valgrind --tool=callgrind --toggle-collect='*LoadBare*' bench-parser --once 1000
//
// Times are the best of several runs, in thread CPU time. Peak is the high-water mark of live heap
// bytes (operator new and pugixml's allocations, by usable size) above what
// was live before the 100k parse, over the two bodies' size.

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "cwmp/CwmpResponseParser.h"
#include "cwmp/ParameterTypes.h"
#include "cwmp/SessionState.h"
#include "cwmp/XmlQueries.h"
#include "results/ResultsTable.h"

namespace {

// ---- heap accounting -------------------------------------------------------

std::atomic<bool> gCounting{false};
std::atomic<std::int64_t> gLive{0};
std::atomic<std::int64_t> gPeak{0};

void CountAlloc(void* p) {
    if (!p || !gCounting.load(std::memory_order_relaxed)) return;
    const auto now = gLive.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p))) +
                     static_cast<std::int64_t>(malloc_usable_size(p));
    std::int64_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}

void CountFree(void* p) {
    if (!p || !gCounting.load(std::memory_order_relaxed)) return;
    gLive.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
}

void* CountedMalloc(std::size_t n) {
    void* p = std::malloc(n);
    CountAlloc(p);
    return p;
}

void CountedFree(void* p) {
    CountFree(p);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) {
    void* p = CountedMalloc(n == 0 ? 1 : n);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }

namespace {

using halyard::CwmpResponseParser;
using halyard::ParameterTypes;
using halyard::ResultsTable;
using halyard::SessionState;

// ---- TR-098 shaped replies -------------------------------------------------

struct Field {
    const char* name;
    const char* type;
    bool writable;
};

// One LAN host's parameters, as a gateway lists them.
constexpr Field kHostFields[] = {
    {"IPAddress", "xsd:string", false},       {"AddressSource", "xsd:string", false},
    {"LeaseTimeRemaining", "xsd:int", false}, {"MACAddress", "xsd:string", false},
    {"HostName", "xsd:string", true},         {"InterfaceType", "xsd:string", false},
    {"Active", "xsd:boolean", false},
};
constexpr std::size_t kFieldsPerHost = std::size(kHostFields);

std::string ParamName(std::size_t i) {
    return "InternetGatewayDevice.LANDevice.1.Hosts.Host." +
           std::to_string(i / kFieldsPerHost + 1) + "." + kHostFields[i % kFieldsPerHost].name;
}

std::string ParamValue(std::size_t i) {
    const std::size_t host = i / kFieldsPerHost + 1;
    switch (i % kFieldsPerHost) {
        case 0:
            return "192.168." + std::to_string(host / 250 % 250) + "." + std::to_string(host % 250);
        case 1:
            return "DHCP";
        case 2:
            return std::to_string(86400 - host % 86400);
        case 3: {
            char mac[18];
            std::snprintf(mac, sizeof mac, "00:1A:2B:%02zX:%02zX:%02zX", host >> 16 & 0xff,
                          host >> 8 & 0xff, host & 0xff);
            return mac;
        }
        case 4:
            return "host-" + std::to_string(host);
        case 5:
            return "Ethernet";
        default:
            return host % 3 ? "1" : "0";
    }
}

std::string Envelope(const char* id, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:soap-enc=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:cwmp=\"urn:dslforum-org:cwmp-1-0\">\n"
           "<soap-env:Header><cwmp:ID soap-env:mustUnderstand=\"1\">" +
           std::string(id) + "</cwmp:ID></soap-env:Header>\n<soap-env:Body>\n" + body +
           "</soap-env:Body>\n</soap-env:Envelope>\n";
}

std::string NamesReply(std::size_t n) {
    std::string list;
    for (std::size_t i = 0; i < n; ++i) {
        list += "<ParameterInfoStruct><Name>" + ParamName(i) + "</Name><Writable>" +
                (kHostFields[i % kFieldsPerHost].writable ? "1" : "0") +
                "</Writable></ParameterInfoStruct>\n";
    }
    return Envelope("acs:GetNames",
                    "<cwmp:GetParameterNamesResponse>\n<ParameterList "
                    "soap-enc:arrayType=\"cwmp:ParameterInfoStruct[" +
                        std::to_string(n) + "]\">\n" + list +
                        "</ParameterList>\n</cwmp:GetParameterNamesResponse>\n");
}

std::string ValuesReply(std::size_t n) {
    std::string list;
    for (std::size_t i = 0; i < n; ++i) {
        list += "<ParameterValueStruct><Name>" + ParamName(i) + "</Name><Value xsi:type=\"" +
                kHostFields[i % kFieldsPerHost].type + "\">" + ParamValue(i) +
                "</Value></ParameterValueStruct>\n";
    }
    return Envelope("acs:GetValues",
                    "<cwmp:GetParameterValuesResponse>\n<ParameterList "
                    "soap-enc:arrayType=\"cwmp:ParameterValueStruct[" +
                        std::to_string(n) + "]\">\n" + list +
                        "</ParameterList>\n</cwmp:GetParameterValuesResponse>\n");
}

// ---- measurement -----------------------------------------------------------

constexpr const char* kPath = "InternetGatewayDevice.LANDevice.1.Hosts.";

// Names reply then values reply into an empty table, as a browse does.
[[gnu::noinline]] void ParseBoth(const std::string& names, const std::string& values,
                                 ResultsTable& table, ParameterTypes& types) {
    CwmpResponseParser parser(table, types);
    SessionState state;
    state.parameterPath = kPath;
    state.namesReplied = true;
    parser.parseResponse(names, state);
    state.valuesReplied = true;
    parser.parseResponse(values, state);
}

[[gnu::noinline]] void LoadBare(const std::string& body) {
    pugi::xml_document document;
    document.load_buffer(body.data(), body.size(), halyard::kReplyParseOptions,
                         pugi::encoding_utf8);
}

// The least that any reader of these replies through the DOM does: the bare
// load, then a visit to every list element, reading each child's name and
// text and the value's type, storing nothing. What the parser costs beyond
// this is the table and the type map.
[[gnu::noinline]] std::size_t WalkOnly(const std::string& body) {
    pugi::xml_document document;
    document.load_buffer(body.data(), body.size(), halyard::kReplyParseOptions,
                         pugi::encoding_utf8);
    const pugi::xml_node list =
        document.first_child().child("soap-env:Body").first_child().child("ParameterList");
    std::size_t bytes = 0;
    for (pugi::xml_node element = list.first_child(); element; element = element.next_sibling()) {
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            bytes += std::strlen(child.name()) + std::strlen(child.child_value());
            bytes += std::strlen(child.attribute("xsi:type").value());
        }
    }
    return bytes;
}

// CPU time of this thread: on a machine shared with other work, wall time
// would count the time the bench was not running at all.
double ThreadNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

template <class Run>
double BestNanos(int repeats, Run&& run) {
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const double start = ThreadNanos();
        run();
        best = std::min(best, ThreadNanos() - start);
    }
    return best;
}

struct Bodies {
    std::string names;
    std::string values;
};

double TimeParse(const Bodies& b, int repeats) {
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        // Table and map are built and torn down outside the timed part.
        auto table = std::make_unique<ResultsTable>();
        auto types = std::make_unique<ParameterTypes>();
        best = std::min(best, BestNanos(1, [&] { ParseBoth(b.names, b.values, *table, *types); }));
    }
    return best;
}

double TimeBare(const Bodies& b, int repeats) {
    return BestNanos(repeats, [&] {
        LoadBare(b.names);
        LoadBare(b.values);
    });
}

double TimeWalkOnly(const Bodies& b, int repeats) {
    std::size_t bytes = 0;
    const double best =
        BestNanos(repeats, [&] { bytes += WalkOnly(b.names) + WalkOnly(b.values); });
    if (bytes == 0) std::fprintf(stderr, "the walk found no list elements\n");
    return best;
}

double PeakOverBodies(const Bodies& b) {
    pugi::set_memory_management_functions(CountedMalloc, CountedFree);
    gLive = 0;
    gPeak = 0;
    gCounting = true;
    {
        ResultsTable table;
        ParameterTypes types;
        ParseBoth(b.names, b.values, table, types);
    }
    gCounting = false;
    pugi::set_memory_management_functions(std::malloc, std::free);
    return static_cast<double>(gPeak.load()) /
           static_cast<double>(b.names.size() + b.values.size());
}

// One parse, one bare load and one walk of the N-parameter replies, untimed.
int RunOnce(std::size_t n) {
    const Bodies bodies{NamesReply(n), ValuesReply(n)};
    {
        ResultsTable table;
        ParameterTypes types;
        ParseBoth(bodies.names, bodies.values, table, types);
        std::printf("params=%zu rows=%zu types=%zu\n", n, table.rowCount(), types.size());
    }
    LoadBare(bodies.names);
    LoadBare(bodies.values);
    WalkOnly(bodies.names);
    WalkOnly(bodies.values);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--once") return RunOnce(std::stoul(argv[2]));
    double total10k = 0;
    double total100k = 0;
    double peak = 0;
    for (const std::size_t n : {std::size_t{1000}, std::size_t{10000}, std::size_t{100000}}) {
        const Bodies bodies{NamesReply(n), ValuesReply(n)};
        const int repeats = n >= 100000 ? 9 : n >= 10000 ? 15 : 41;
        const double parse = TimeParse(bodies, repeats);
        const double bare = TimeBare(bodies, repeats);
        const double perParam = parse / static_cast<double>(n);
        const double barePerParam = bare / static_cast<double>(n);
        std::printf("params=%zu ns_per_param=%.1f bare_ns_per_param=%.1f ratio=%.2f\n", n, perParam,
                    barePerParam, perParam / barePerParam);
        const double walk = TimeWalkOnly(bodies, repeats) / static_cast<double>(n);
        std::printf("walk_only params=%zu ns_per_param=%.1f ratio=%.2f\n", n, walk,
                    walk / barePerParam);
        std::fflush(stdout);
        if (n == 10000) total10k = parse;
        if (n == 100000) {
            total100k = parse;
            peak = PeakOverBodies(bodies);
        }
    }
    std::printf("scaling_100k_over_10k=%.2f peak_over_body_bytes=%.2f\n", total100k / total10k,
                peak);
    return 0;
}
