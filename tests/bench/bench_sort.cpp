// Sorting a large results list: the table's own sort beside std::stable_sort
// of the same texts, once with SortCompare and once with plain operator<.
// Each figure is the total of four sorts: both columns, both directions;
// the last is the table put back in the device's order once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "results/ResultsTable.h"

namespace {

using halyard::ResultsTable;
using halyard::SortCompare;

// The row count for the table and for every stable sort.
constexpr std::size_t kRows = 100000;

// Parallel vectors: names[i] and values[i] form one row.
struct Texts {
    std::vector<std::string> names;
    std::vector<std::string> values;
};

// Names and values of the shape a gateway reports: deep instance paths, MAC
// and IP addresses, counters, flags and free text in mixed case. Names are
// unique, as the parameters of one device are.
Texts MakeTexts(std::size_t count) {
    // Patterns with fewer %u than the three arguments passed ignore the extra ones, so each
    // pattern draws the same number of random values.
    static const char* const kBranches[] = {
        "InternetGatewayDevice.LANDevice.%u.WLANConfiguration.%u.AssociatedDevice.%u.",
        "InternetGatewayDevice.LANDevice.%u.Hosts.Host.%u.",
        "InternetGatewayDevice.WANDevice.%u.WANConnectionDevice.%u.WANIPConnection.%u.",
        "InternetGatewayDevice.LANDevice.%u.LANEthernetInterfaceConfig.%u.Stats.",
        "InternetGatewayDevice.WANDevice.%u.WANDSLInterfaceConfig.Stats.Showtime.",
        "InternetGatewayDevice.DeviceInfo.VendorConfigFile.%u.",
    };
    static const char* const kLeaves[] = {
        "AssociatedDeviceMACAddress",
        "IPAddress",
        "HostName",
        "BytesSent",
        "BytesReceived",
        "Enable",
        "Status",
        "ExternalIPAddress",
        "DNSServers",
        "MACAddress",
        "Name",
        "X_Vendor_SignalStrength",
        "LeaseTimeRemaining",
        "ConnectionType",
        "Description",
    };
    // A fixed seed makes every run sort the same texts.
    std::mt19937 random(20240611);
    // Draws a value in [0, n) by modulo.
    auto pick = [&random](std::size_t n) { return static_cast<unsigned>(random() % n); };
    Texts texts;
    texts.names.reserve(count);
    texts.values.reserve(count);
    std::unordered_set<std::string> seen;
    char buffer[256];
    // Loops until count unique names exist. A duplicate is dropped before its value is drawn,
    // which keeps names and values paired.
    while (texts.names.size() < count) {
        std::snprintf(buffer, sizeof buffer, kBranches[pick(std::size(kBranches))], pick(4) + 1,
                      pick(300) + 1, pick(2000) + 1);
        std::string name = std::string(buffer) + kLeaves[pick(std::size(kLeaves))];
        if (!seen.insert(name).second) continue;
        texts.names.push_back(std::move(name));
        // Value kinds: MACs with mixed-case hex, private IPs, large counters, flags in two cases
        // ("true", "False"), a constant "Up", and free text. Equal and case-differing values test
        // how each comparator orders ties.
        switch (pick(6)) {
            case 0:
                std::snprintf(buffer, sizeof buffer, "%02X:%02x:%02X:%02x:%02X:%02x", pick(256),
                              pick(256), pick(256), pick(256), pick(256), pick(256));
                break;
            case 1:
                std::snprintf(buffer, sizeof buffer, "192.168.%u.%u", pick(256), pick(256));
                break;
            case 2:
                std::snprintf(buffer, sizeof buffer, "%u", pick(4000000000u));
                break;
            case 3:
                std::snprintf(buffer, sizeof buffer, "%s", pick(2) ? "true" : "False");
                break;
            case 4:
                std::snprintf(buffer, sizeof buffer, "Up");
                break;
            default:
                std::snprintf(buffer, sizeof buffer, "Android-%08x Living Room", pick(1u << 31));
        }
        texts.values.emplace_back(buffer);
    }
    return texts;
}

template <typename Body>
double Milliseconds(Body body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Each sort works on a fresh copy made outside the timed part, so every run starts from the
// generated order.
template <typename Less>
double StableSortBoth(const Texts& texts, Less less) {
    double total = 0;
    for (const auto* column : {&texts.names, &texts.values}) {
        for (bool ascending : {true, false}) {
            std::vector<std::string> copy = *column;
            total += Milliseconds([&] {
                // Descending uses less(b, a) rather than reversing, so equal texts keep their
                // original order in both directions.
                std::stable_sort(copy.begin(), copy.end(), [&](const auto& a, const auto& b) {
                    return ascending ? less(a, b) : less(b, a);
                });
            });
        }
    }
    return total;
}

}  // namespace

int main() {
    const Texts texts = MakeTexts(kRows);
    ResultsTable table;
    // Rows are appended in generated order, the order the device-order sort restores at the end.
    for (std::size_t i = 0; i < kRows; ++i) table.appendRow(texts.names[i], texts.values[i]);

    double tableMs = 0;
    // The table sorts in place, so each sort after the first starts from the previous one's order,
    // unlike the copies below.
    for (int column : {0, 1}) {
        for (bool ascending : {true, false}) {
            tableMs += Milliseconds([&] { table.sort(column, ascending); });
        }
    }
    // Timed once, after the four sorts have scrambled the order.
    const double deviceOrderMs = Milliseconds([&] { table.sortInDeviceOrder(); });
    // SortCompare returns a negative, zero or positive result; < 0 turns it into a strict
    // less-than for std::stable_sort.
    const double sortCompareMs = StableSortBoth(
        texts, [](const std::string& a, const std::string& b) { return SortCompare(a, b) < 0; });
    const double plainMs =
        StableSortBoth(texts, [](const std::string& a, const std::string& b) { return a < b; });

    std::printf(
        "rows=%zu table_sort_ms=%.1f stable_sort_ms=%.1f sortcompare_stable_sort_ms=%.1f "
        "device_order_ms=%.1f\n",
        kRows, tableMs, plainMs, sortCompareMs, deviceOrderMs);
    return 0;
}
