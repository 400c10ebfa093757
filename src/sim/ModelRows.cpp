/*
 * Fills a DataModel from static row tables and makes up host entries for scale tests. AddModelRows
 * and TableDefaults both turn a ModelRow into a typed parameter by putting "xsd:" before its type.
 * The first adds the rows straight into the model below a root; the second returns them as the
 * starting entries for new table instances. AddGeneratedHostRows numbers hosts from 4, writes one
 * parameter per field in turn, and ends by setting the count parameter to the last host number it
 * wrote.
 */
#include "sim/ModelRows.h"

#include <cstdio>
#include <string_view>

namespace halyard {

namespace {

// A plausible value of a generated host's field, told by its name.
std::string GeneratedHostValue(std::size_t host, std::string_view field) {
    char text[64];
    if (field == "IPAddress") {
        // Uses the top, middle and low byte of the host number, each masked to 0-255, so host 260
        // gives 10.0.1.4.
        std::snprintf(text, sizeof text, "10.%zu.%zu.%zu", (host >> 16) & 255, (host >> 8) & 255,
                      host & 255);
        return text;
    }
    if (field == "MACAddress" || field == "PhysAddress") {
        // A first byte of 02 marks a locally administered address; the same byte split gives
        // 02:00:00:00:01:04 for host 260.
        std::snprintf(text, sizeof text, "02:00:00:%02zX:%02zX:%02zX", (host >> 16) & 255,
                      (host >> 8) & 255, host & 255);
        return text;
    }
    if (field == "HostName") return "host-" + std::to_string(host);
    // Every third host number reads as inactive, e.g. host 6 gives "0" and host 7 gives "1".
    if (field == "Active") return host % 3 == 0 ? "0" : "1";
    // Any other field name is treated as the address source.
    return "DHCP";
}

}  // namespace

void AddModelRows(DataModel& model, const std::string& root, std::span<const ModelRow> rows) {
    for (const ModelRow& row : rows) {
        model.addParameter(root + row.name, row.value, std::string("xsd:") + row.type,
                           row.writable);
    }
}

std::vector<ModelEntry> TableDefaults(std::span<const ModelRow> rows) {
    std::vector<ModelEntry> defaults;
    for (const ModelRow& row : rows) {
        defaults.push_back(ModelEntry{
            row.name, false, row.writable, row.value, std::string("xsd:") + row.type, 0, {}});
    }
    return defaults;
}

void AddGeneratedHostRows(DataModel& model, const std::string& hostTable,
                          const std::string& countName, const std::array<const char*, 5>& fields,
                          std::size_t count) {
    // Stays 3 when count is 0, so the count parameter then reads 3, one below the first generated
    // instance.
    std::size_t lastHost = 3;
    model.reserveMore(count + count / fields.size() + 1);  // parameters and host objects
    for (std::size_t i = 0; i < count; ++i) {
        // With five fields, i from 0 to 4 gives host 4, i from 5 to 9 gives host 5, and so on. A
        // count that is not a multiple of five leaves the last host with only some of its fields.
        const std::size_t host = 4 + i / fields.size();
        const std::string_view field = fields[i % fields.size()];
        const char* type = field == "Active" ? "xsd:boolean" : "xsd:string";
        model.addParameter(hostTable + std::to_string(host) + "." + std::string(field),
                           GeneratedHostValue(host, field), type, false);
        lastHost = host;
    }
    // Written once after the loop, so it holds the highest host number reached, not the number of
    // parameters added.
    model.addParameter(countName, std::to_string(lastHost), "xsd:unsignedInt", false);
}

}  // namespace halyard
