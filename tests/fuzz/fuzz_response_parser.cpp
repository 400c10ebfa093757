// The CWMP response parser on any body. The first byte chooses the session's
// reply flags (which element list is read, or an attributes or methods
// reply), the second the path and filter;
// the rest is the body as the device posted it. A large list may be read in
// slices: read both ways, the body must give the same rows, types and
// message. Its secrets, looked for with and without the shortcut for structs
// as replies write them, must lie in the same places, and a values reply read
// from its masked copy (what the log holds) gives nothing but the mask as the
// value of a parameter whose name is secret.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cwmp/CwmpResponseParser.h"
#include "cwmp/ParameterTypes.h"
#include "cwmp/SecretMask.h"
#include "cwmp/SessionState.h"
#include "results/ResultsTable.h"

namespace {

struct Reading {
    std::vector<halyard::ResultRow> rows;
    std::vector<std::string> types;
    std::string message;
    bool operator==(const Reading&) const = default;
};

// `body` handed over as the session does, read in slices of `sliceBytes`
// from `fromBytes` on.
Reading ReadOnce(const std::string& body, halyard::SessionState state, std::size_t fromBytes,
                 std::size_t sliceBytes) {
    using namespace halyard;
    ResultsTable results;
    ParameterTypes types;
    CwmpResponseParser parser(results, types);
    parser.readListsInSlices(fromBytes, sliceBytes);
    parser.parseResponse(std::string(body), state);
    Reading reading{results.rows(), {}, state.resultMessage};
    for (const ResultRow& row : reading.rows)
        reading.types.push_back(types.find(row.name).value_or("-"));
    return reading;
}

std::string Masked(const std::string& body, halyard::SecretPlaces::Reading reading) {
    std::string masked;
    halyard::SecretPlaces(body, reading)
        .forEachMaskedPiece(body, [&masked](std::string_view piece) { masked.append(piece); });
    return masked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halyard;
    if (size < 2) return 0;
    const std::uint8_t flags = data[0];
    const std::uint8_t shape = data[1];
    SessionState state;
    state.namesReplied = flags & 0x01;
    state.valuesReplied = flags & 0x02;
    state.transferCompleted = flags & 0x04;
    state.uploadCompleted = flags & 0x08;
    state.faultReceived = flags & 0x10;
    state.parameterPath = shape & 0x01 ? "InternetGatewayDevice.DeviceInfo." : "";
    if (shape & 0x02) state.resultFilter = ".Status|.Bytes|.Packets";
    if (shape & 0x04) state.resultFilter = "|";
    if (shape & 0x08) state.attributesPath = "InternetGatewayDevice.DeviceInfo.";
    if (flags & 0x40) state.reply = ReplyKind::Attributes;
    if (flags & 0x80) state.reply = ReplyKind::RpcMethods;

    const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t never = std::numeric_limits<std::size_t>::max();
    if (ReadOnce(body, state, never, never) != ReadOnce(body, state, 0, 1 + (shape >> 4) * 64)) {
        __builtin_trap();
    }
    if (Masked(body, SecretPlaces::Reading::WithShortcuts) !=
        Masked(body, SecretPlaces::Reading::TagByTag)) {
        __builtin_trap();
    }

    if ((flags & ~0x20) == 0x02) {
        const Reading logged =
            ReadOnce(Masked(body, SecretPlaces::Reading::WithShortcuts), state, never, never);
        for (const ResultRow& row : logged.rows) {
            if (IsSecretParameterName(row.name) &&
                row.value.find_first_not_of('*') != std::string::npos) {
                __builtin_trap();
            }
        }
    }

    ResultsTable results;
    ParameterTypes types;
    CwmpResponseParser parser(results, types);
    parser.parseResponse(body, state);
    // A second reply of the same session: rows found again, values replaced.
    if (flags & 0x20) parser.parseResponse(body, state);
    // Every row the parser made is reachable by its name.
    for (std::size_t i = 0; i < results.rowCount(); ++i) {
        if (!results.findRow(results.row(i).name)) __builtin_trap();
    }
    return 0;
}
