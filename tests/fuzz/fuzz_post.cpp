// Device requests through the listener's request handling, without sockets:
// authentication, classification, the session rules, the parser and the
// composer's reply. Input: one byte choosing the operation (and whether
// credentials are required, and whether bodies are scanned piece by piece as
// the listener does), then requests separated by "\n===\n"; each
// request is "METHOD AUTHORIZATION" on its first line, then its body.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ScriptedChannel.h"
#include "cwmp/CwmpResponseParser.h"
#include "cwmp/CwmpTags.h"
#include "cwmp/OperationRequest.h"
#include "cwmp/ParameterTypes.h"
#include "results/ResultsTable.h"
#include "session/AcsSession.h"
#include "session/SessionLogs.h"
#include "session/SessionObserver.h"

namespace {

using namespace halyard;

OperationRequest ChooseOperation(std::uint8_t choice) {
    OperationRequest request;
    switch (choice % 16) {
        case 0:
            request.parameterPath = "InternetGatewayDevice.DeviceInfo.";
            break;
        case 1:
            request.parameterPath = "InternetGatewayDevice.LANDevice.";
            request.resultFilter = ".Status|.Bytes|.Packets";
            break;
        case 2:
            request.setName = "InternetGatewayDevice.ManagementServer.PeriodicInformInterval";
            request.setType = "xsd:unsignedInt";
            request.setValue = "300";
            break;
        case 3:
            request.pingRequest =
                "<cwmp:SetParameterValues><ParameterList><ParameterValueStruct><Name>"
                "InternetGatewayDevice.IPPingDiagnostics.Host</Name><Value>10.0.0.1</Value>"
                "</ParameterValueStruct></ParameterList></cwmp:SetParameterValues>";
            break;
        case 4:
            request.downloadRequest =
                "<cwmp:Download><CommandKey>dl-1</CommandKey><FileType>1 Firmware Upgrade "
                "Image</FileType><URL>http://10.0.0.2/fw.bin</URL></cwmp:Download>";
            break;
        case 5:
            request.uploadRequest =
                "<cwmp:Upload><CommandKey>up-1</CommandKey><FileType>1 Vendor Configuration "
                "File</FileType><URL>http://10.0.0.2/up</URL></cwmp:Upload>";
            break;
        case 6:
            request.factoryReset = 1;
            break;
        case 8:
            request.addObjectPath = "InternetGatewayDevice.X.PortMapping.";
            break;
        case 9:
            request.deleteObjectPath = "InternetGatewayDevice.X.PortMapping.1.";
            break;
        case 10:
            request.parameterPath = request.attributesPath = "InternetGatewayDevice.DeviceInfo.";
            break;
        case 11:
            request.setAttributes = {AttributeChange{"InternetGatewayDevice.A", 2}};
            break;
        case 12:
            request.getRpcMethods = 1;
            break;
        case 13:
            request.setValues = {{"InternetGatewayDevice.A", "xsd:int", "1"},
                                 {"InternetGatewayDevice.B", "xsd:string", "b"}};
            break;
        case 14:
            request.scheduleInformDelay = "5";
            break;
        case 15:
            request.traceRouteRequest =
                "<cwmp:SetParameterValues><ParameterList><ParameterValueStruct><Name>"
                "InternetGatewayDevice.TraceRouteDiagnostics.Host</Name><Value>10.0.0.1</Value>"
                "</ParameterValueStruct></ParameterList></cwmp:SetParameterValues>";
            break;
        default:
            request.reboot = 1;
            break;
    }
    return request;
}

// The listener finds a body's tags piece by piece as it comes; read so, the
// tags must be those of the whole body, wherever the pieces were cut.
void ScanAsItComes(HttpRequest& request, std::size_t piece) {
    const std::string_view body = request.body;
    for (std::size_t end = 0; end < body.size();) {
        end = std::min(body.size(), end + piece);
        request.tagScan.scan(body.substr(0, end));
    }
    if (request.tagScan.read(body) != ReadCwmpTags(body)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // A folder that cannot exist: every log line is dropped at once.
    static SessionLogs logs("/dev/null/halyard-fuzz");
    ScriptedChannel channel;
    ObserverLink waitDialog(std::make_shared<SilentObserver>());
    ResultsTable results;
    ParameterTypes types;
    CwmpResponseParser parser(results, types);
    SessionState state;
    state.takeRequest(ChooseOperation(data[0]));
    if (data[0] & 0x80) {
        state.acsUsername = "user";
        state.acsPassword = "secret";
    }
    AcsSession listener(std::move(state), waitDialog, logs, channel, parser, results);

    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    constexpr std::string_view kSeparator = "\n===\n";
    for (int served = 0; served < 64 && !rest.empty(); ++served) {
        const std::size_t end = rest.find(kSeparator);
        std::string_view text = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 5);

        HttpRequest request;
        const std::size_t lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        request.body = lineEnd == std::string_view::npos ? "" : text.substr(lineEnd + 1);
        const std::size_t blank = line.find(' ');
        request.method = line.substr(0, blank);
        if (blank != std::string_view::npos) {
            request.hasAuthorization = true;
            request.authorization = line.substr(blank + 1);
        }
        request.remoteAddress = "192.0.2.1";
        // Bit 6 of the first byte: bodies come as the listener takes them.
        if (data[0] & 0x40) ScanAsItComes(request, 1 + served % 9);
        channel.add(std::move(request));
    }
    listener.run();
    for (const HttpReply& reply : channel.replies) {
        const bool known = reply.status == 200 || reply.status == 204 || reply.status == 401 ||
                           reply.status == 501;
        if (!known) __builtin_trap();
    }
    return 0;
}
