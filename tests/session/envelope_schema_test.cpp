// Every message the ACS sends, checked against the Broadband Forum's published CWMP schemas
// (cwmp-1-0 to cwmp-1-4) and the SOAP 1.1 envelope and encoding schemas they import: a device
// with a strict XML stack reads exactly these.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/SchemaCheck.h"
#include "cwmp/CwmpComposer.h"
#include "cwmp/SessionState.h"
#include "cwmp/Tr181Mapping.h"
#include "session/OperationRequests.h"

namespace halyard::test {
namespace {

// Builds each envelope the ACS composes and checks it with the CWMP schema check. The envelopes
// are fixed responses, answers to a device's own requests, and the first RPC of each operation
// request for both data model roots. FirstRpc and AnswerTo run a fresh SessionState through
// ChooseMessage, so the envelopes come from the session's own choice rather than hand-written
// strings. Each message is checked against every minor version from its `since` through 4. A
// second test checks the replies stored in the wire fixture cases, and a third makes sure the
// check rejects edited envelopes.
struct Message {
    std::string name;
    std::string envelope;
    // The first schema version that has what the message carries: the upload types
    // 3 and 4 (an instance of a file) came with cwmp-1-2.
    int since = 0;
};

// The first RPC a run of `request` sends to a device of `root`, as the session composes it;
// with namesReplied the values request that follows the names.
std::string FirstRpc(const OperationRequest& request, DataModelRoot root,
                     bool namesReplied = false) {
    // A fresh state per call keeps each message independent of the others; namesReplied is
    // assigned after FollowDeviceDataModel, so whatever that step does to it is replaced.
    SessionState state;
    state.takeRequest(request);
    state.rootSeen = root;
    FollowDeviceDataModel(state);
    state.namesReplied = namesReplied;
    return ChooseMessage(state).envelope;
}

// What a device's own request gets, as the session answers it.
std::string AnswerTo(const std::string& deviceRequest) {
    // No request is taken, so the message chosen is the answer to deviceRequest, and the set
    // cwmpId gives that answer an ID to carry.
    SessionState state;
    state.cwmpId = "cpe-7";
    state.deviceRequest = deviceRequest;
    return ChooseMessage(state).envelope;
}

std::vector<Message> EveryMessage() {
    std::vector<Message> m;
    m.push_back({"InformResponse", cwmp::InformResponse("1234")});
    m.push_back({"TransferCompleteResponse", cwmp::TransferCompleteResponse("55")});
    m.push_back({"GetRPCMethodsResponse", AnswerTo("GetRPCMethods")});
    m.push_back({"AutonomousTransferCompleteResponse", AnswerTo("AutonomousTransferComplete")});
    // RequestDownload gets a fault here, so a fault envelope is validated as well.
    m.push_back({"MethodNotSupportedFault", AnswerTo("RequestDownload")});

    // Each operation is composed once per root, and the model suffix keeps the two names apart in
    // failure output.
    for (const DataModelRoot root : {DataModelRoot::Tr098, DataModelRoot::Tr181}) {
        const std::string model = root == DataModelRoot::Tr181 ? " (TR-181)" : " (TR-098)";
        // `since` defaults to 0, so most messages are checked against all five schema versions.
        const auto add = [&](const std::string& name, std::string envelope, int since = 0) {
            m.push_back({name + model, std::move(envelope), since});
        };
        const OperationRequest statistics = *MakeStatisticsRequest("wan");
        add("GetParameterNames", FirstRpc(statistics, root));
        add("GetParameterValues", FirstRpc(statistics, root, true));
        Category category;
        category.path = "InternetGatewayDevice.DeviceInfo";
        add("GetParameterValues of a category",
            FirstRpc(MakeCategoryRequest(category), root, true));
        // The value holds '&' and '<', which must be escaped; left raw, they would make the
        // envelope ill-formed and fail every version.
        add("SetParameterValues", FirstRpc(MakeSetRequest("A.B.C", "xsd:string", "x&<y"), root));
        // Three values of different types, one of them an empty string, so the list form of the
        // RPC is checked with more than one entry.
        add("SetParameterValues of several",
            FirstRpc(MakeSetValuesRequest({{"A.Enable", "xsd:boolean", "true"},
                                           {"A.Port", "xsd:unsignedInt", "8080"},
                                           {"A.Name", "xsd:string", ""}}),
                     root));
        add("GetParameterAttributes", FirstRpc(MakeGetAttributesRequest("A.B."), root));
        // The entries differ in notification number, flag and access list, one of which is empty.
        add("SetParameterAttributes",
            FirstRpc(MakeSetAttributesRequest({{"A.B.C", 2, true, {"Subscriber"}},
                                               {"A.D.", -1, false, {}},
                                               {"A.E", 0, true, {}}}),
                     root));
        add("AddObject", FirstRpc(MakeAddObjectRequest("A.PortMapping."), root));
        add("DeleteObject", FirstRpc(MakeDeleteObjectRequest("A.PortMapping.3."), root));
        add("GetRPCMethods", FirstRpc(MakeRpcMethodsRequest(), root));
        add("ScheduleInform", FirstRpc(MakeScheduleInformRequest(30), root));
        add("FactoryReset", FirstRpc(MakeFactoryResetRequest(), root));
        add("Reboot", FirstRpc(MakeRebootRequest(), root));
        PingSettings ping;
        ping.host = "192.0.2.1";
        add("SetParameterValues of the ping", FirstRpc(MakePingRequest(ping), root));
        TraceRouteSettings traceRoute;
        traceRoute.host = "example.net";
        add("SetParameterValues of the traceroute",
            FirstRpc(MakeTraceRouteRequest(traceRoute), root));
        DownloadSettings download;
        download.commandKey = "k1";
        download.url = "http://files.example/fw.bin";
        add("Download", FirstRpc(MakeDownloadRequest(download), root));
        // Setting the optional fields makes the second Download carry a target name, a size and
        // credentials.
        download.targetName = "fw.bin";
        download.size = "1024";
        download.username = "u";
        download.password = "p";
        add("Download with a target name", FirstRpc(MakeDownloadRequest(download), root));
        UploadSettings upload;
        upload.commandKey = "k2";
        upload.url = "http://files.example/up";
        add("Upload", FirstRpc(MakeUploadRequest(upload, false), root));
        upload.fileType = UploadFileTypes()[2];
        upload.instance = "2";
        // A `since` of 2 skips cwmp-1-0 and cwmp-1-1, whose schemas lack the instance upload
        // types.
        add("Upload of an instance", FirstRpc(MakeUploadRequest(upload, true), root), 2);
    }
    std::vector<std::string> names;
    names.push_back("InternetGatewayDevice.DeviceInfo.Manufacturer");
    names.push_back("InternetGatewayDevice.DeviceInfo.SoftwareVersion");
    // This message is composed directly and outside the root loop, so it is added only once.
    m.push_back({"GetParameterValues by names", cwmp::GetParameterValuesByName(names, 0, 2)});
    return m;
}

TEST(EnvelopeSchema, EveryMessageValidatesAgainstEveryCwmpSchema) {
    for (const Message& message : EveryMessage()) {
        ASSERT_FALSE(message.envelope.empty()) << message.name;
        // The bound is inclusive: a message with since 2 is checked against minors 2, 3 and 4.
        for (int minor = message.since; minor <= 4; ++minor) {
            const SchemaVerdict verdict = CheckAgainstCwmpSchema(message.envelope, minor);
            EXPECT_TRUE(verdict.valid) << message.name << " against cwmp-1-" << minor << ".xsd\n"
                                       << verdict.output << message.envelope;
        }
    }
}

// The ACS's replies of the byte-exact wire cases, as the session sent them.
TEST(EnvelopeSchema, EveryReplyOfTheWireCasesValidates) {
    // Counting checked replies lets the final check fail when no fixture held a reply, rather than
    // pass with nothing tested.
    std::size_t checked = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(HALYARD_FIXTURES) / "wire")) {
        if (entry.path().extension() != ".case") continue;
        std::ifstream in(entry.path());
        std::string line;
        bool replyFollows = false;
        while (std::getline(in, line)) {
            // Every "=== " line closes the previous block, and only the exact marker "=== reply
            // 200" arms the next line for checking.
            if (line.rfind("=== ", 0) == 0) {
                replyFollows = line == "=== reply 200";
                continue;
            }
            if (!replyFollows || line.empty()) continue;
            // Only the first non-empty line after the marker is checked; clearing the flag skips
            // the rest of that block.
            replyFollows = false;
            ++checked;
            // Wire replies are checked against cwmp-1-0 only, the minor the message loop starts
            // from.
            const SchemaVerdict verdict = CheckAgainstCwmpSchema(line, 0);
            EXPECT_TRUE(verdict.valid) << entry.path().filename() << "\n" << verdict.output << line;
        }
    }
    EXPECT_GT(checked, 0u);
}

// The check itself refuses what a strict device refuses: an attribute whose prefix no
// element declares, an argument the RPC does not have, an argument missing.
TEST(EnvelopeSchema, TheCheckRefusesWhatAStrictDeviceRefuses) {
    const std::string good = cwmp::GetParameterValues("A.");
    // The unedited envelope must pass first, so a later failure can only come from the edit.
    ASSERT_TRUE(CheckAgainstCwmpSchema(good, 0).valid);
    const struct {
        const char* from;
        const char* to;
    } breaks[] = {
        {"SOAP-ENC:arrayType", "soap:arrayType"},
        {"</ParameterNames>", "</ParameterNames><Extra/>"},
    };
    for (const auto& change : breaks) {
        std::string broken = good;
        const auto at = broken.find(change.from);
        // Each edit replaces the first occurrence of `from`, and this assertion makes sure the
        // edit actually lands in the envelope.
        ASSERT_NE(at, std::string::npos) << change.from;
        broken.replace(at, std::string(change.from).size(), change.to);
        EXPECT_FALSE(CheckAgainstCwmpSchema(broken, 0).valid) << broken;
    }
    const std::string download = cwmp::Download(
        "<cwmp:Download><CommandKey>k</CommandKey><FileType>1 Firmware Upgrade "
        "Image</FileType><URL>http://x/</URL><Username></Username><Password>"
        "</Password><FileSize>0</FileSize><DelaySeconds>0</DelaySeconds>"
        "</cwmp:Download>");
    EXPECT_FALSE(CheckAgainstCwmpSchema(download, 0).valid) << "a Download without its URLs";
}

}  // namespace
}  // namespace halyard::test
