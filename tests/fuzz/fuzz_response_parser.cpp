// The CWMP response parser on any body. The first byte chooses the session's
// reply flags (which element list is read, or an attributes or methods
// reply), the second the path and filter;
// the rest is the body as the device posted it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cwmp/CwmpResponseParser.h"
#include "cwmp/ParameterTypes.h"
#include "cwmp/SessionState.h"
#include "results/ResultsTable.h"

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

    ResultsTable results;
    ParameterTypes types;
    CwmpResponseParser parser(results, types);
    const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
    parser.parseResponse(body, state);
    // A second reply of the same session: rows found again, values replaced.
    if (flags & 0x20) parser.parseResponse(body, state);
    // Every row the parser made is reachable by its name.
    for (std::size_t i = 0; i < results.rowCount(); ++i) {
        if (!results.findRow(results.row(i).name)) __builtin_trap();
    }
    return 0;
}
