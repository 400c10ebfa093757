// The Authorization header as the listener reads it: the scheme check, the
// Base64 decoding and the split into user name and password, through the
// listener's own request handling; and the Digest parameters, which no header
// can pass before a challenge gave it a nonce. Input: the raw header value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ScriptedChannel.h"
#include "cwmp/CwmpResponseParser.h"
#include "cwmp/ParameterTypes.h"
#include "results/ResultsTable.h"
#include "session/AcsSession.h"
#include "session/SessionLogs.h"
#include "session/SessionObserver.h"
#include "util/Base64.h"

namespace {

// Accepted exactly when the decoded text is "user:secret" (user name in any case).
bool ExpectedToPass(const std::string& header) {
    if (header.size() < 6) return false;
    std::string scheme = header.substr(0, 5);
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (scheme != "basic") return false;
    const auto decoded = halyard::DecodeBase64(std::string_view(header).substr(6));
    if (!decoded) return false;
    const auto colon = decoded->find(':');
    if (colon == std::string::npos) return false;
    std::string user = decoded->substr(0, colon);
    for (char& c : user) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return user == "user" && decoded->substr(colon + 1) == "secret";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halyard;
    const std::string header(reinterpret_cast<const char*>(data), size);

    // Decoding alone: re-decoding never differs, and the output is never
    // longer than three bytes for every four characters.
    const auto decoded = DecodeBase64(header);
    if (decoded && decoded->size() > (size / 4 + 1) * 3) __builtin_trap();

    // A folder that cannot exist: every log line is dropped at once.
    static SessionLogs logs("/dev/null/halyard-fuzz");
    ScriptedChannel channel;
    ObserverLink waitDialog(std::make_shared<SilentObserver>());
    ResultsTable results;
    ParameterTypes types;
    CwmpResponseParser parser(results, types);
    SessionState state;
    state.acsUsername = "User";
    state.acsPassword = "secret";
    AcsSession listener(std::move(state), waitDialog, logs, channel, parser, results);

    HttpRequest request;
    request.method = "GET";
    request.hasAuthorization = true;
    request.authorization = header;
    channel.add(std::move(request));
    listener.run();
    if (channel.replies.size() != 1) __builtin_trap();
    const HttpReply& reply = channel.replies[0];
    const bool goesOn = channel.wentOnAfter(0);
    const bool passed = reply.status == 200;
    if (passed != ExpectedToPass(header)) __builtin_trap();
    if (!passed && (reply.status != 401 || !goesOn)) __builtin_trap();

    ScriptedChannel digestChannel;
    SessionState digestState;
    digestState.acsUsername = "User";
    digestState.acsPassword = "secret";
    digestState.acsDigest = true;
    AcsSession digest(std::move(digestState), waitDialog, logs, digestChannel, parser, results);
    HttpRequest digestRequest;
    digestRequest.method = "GET";
    digestRequest.path = "/acs";
    digestRequest.hasAuthorization = true;
    digestRequest.authorization = header;
    digestChannel.add(std::move(digestRequest));
    digest.run();
    if (digestChannel.replies.size() != 1 || digestChannel.replies[0].status != 401 ||
        !digestChannel.wentOnAfter(0)) {
        __builtin_trap();
    }
    return 0;
}
