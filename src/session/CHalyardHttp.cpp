/*
 * Serves a device's HTTP requests taken from a queue until the waiting link is cleared, the queue
 * yields nothing or a request ends the run. Each request may first have to pass a Basic
 * credentials check, kept per remote address. A GET gets a fixed text and ends the run, and a verb
 * other than GET or POST gets a 501 and ends it too. A POST is trimmed, sorted into one state flag
 * by its tags or its cwmp ID, logged and parsed, then answered with the next composed RPC or a
 * 204. Every reply passes through deliver, which sends it to the queue by request id or, during
 * serveOne, hands it to that caller instead. finish closes the queue and then updates the
 * operator's view.
 */
#include "session/CHalyardHttp.h"

#include <string.h>

#include <array>
#include <utility>

#include "controls/ResultsTable.h"
#include "logs/SessionLogs.h"
#include "session/Base64.h"
#include "session/CwmpComposer.h"
#include "session/ResponseHandler.h"
#include "session/SessionObserver.h"

namespace halyard {

namespace {

// Sent on every SendResponse reply, even the bodiless 204 and 501, whose Content-Length is then 0.
constexpr const char* kXmlContentType = "text/xml; charset=utf-8";

// Where `text` first occurs in `body`, or npos. In markup every few bytes
// start with "<", which makes std::string::find stop at each of them; memmem
// skips ahead instead, and a reply can be megabytes long.
std::size_t Find(const std::string& body, std::string_view text, std::size_t from = 0) {
    // A start past the end finds nothing, so the pointer arithmetic below never leaves the buffer.
    if (from > body.size()) return std::string::npos;
    const void* at = ::memmem(body.data() + from, body.size() - from, text.data(), text.size());
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - body.data())
              : std::string::npos;
}

// The text between `open` and the next "<" (empty when `open` is absent).
std::string TextAfter(const std::string& body, std::string_view open) {
    // For "<CommandKey>abc</CommandKey>" and open "<CommandKey>" this gives "abc"; with no later
    // '<' the rest of the body is returned.
    const auto at = Find(body, open);
    if (at == std::string::npos) return {};
    const auto begin = at + open.size();
    const auto end = body.find('<', begin);
    return body.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Which of the messages the listener tells apart by their tag the body holds
// anywhere, found in one pass over its "<cwmp:" tags rather than one per tag.
struct TaggedMessages {
    bool inform = false;
    bool transferComplete = false;
    bool fault = false;
};

TaggedMessages FindTaggedMessages(const std::string& body) {
    constexpr std::string_view kCwmpTag = "<cwmp:";
    TaggedMessages found;
    // Moving on by one byte looks at every "<cwmp:" occurrence, so a tag anywhere in the body sets
    // its flag.
    for (auto at = Find(body, kCwmpTag); at != std::string::npos;
         at = Find(body, kCwmpTag, at + 1)) {
        const std::string_view name = std::string_view(body).substr(at + kCwmpTag.size());
        // The '>' keeps "InformResponse" and similar longer names from counting as an Inform.
        found.inform |= name.starts_with("Inform>");
        found.transferComplete |= name.starts_with("TransferComplete>");
        found.fault |= name.starts_with("Fault>");
    }
    return found;
}

}  // namespace

int HttpVerbNumber(std::string_view method) {
    static constexpr std::array<std::string_view, 17> kVerbs = {
        "OPTIONS", "GET",  "HEAD",     "POST",      "PUT",   "DELETE", "TRACE",  "CONNECT", "TRACK",
        "MOVE",    "COPY", "PROPFIND", "PROPPATCH", "MKCOL", "LOCK",   "UNLOCK", "SEARCH"};
    for (std::size_t i = 0; i < kVerbs.size(); ++i) {
        // The result is the index plus 3, so "OPTIONS" gives 3 and "POST" gives 6; matching is
        // case-sensitive, so "post" gives 1.
        if (kVerbs[i] == method) return static_cast<int>(i) + 3;
    }
    return 1;
}

CHalyardHttp::CHalyardHttp(SessionState state, ObserverLink& waitDialog, SessionLogs& logs,
                           HttpRequestQueue& queue, ResponseHandler& parser, ResultsTable& results)
    : state_(std::move(state)),
      waitDialog_(waitDialog),
      logs_(logs),
      queue_(queue),
      parser_(parser),
      results_(results),
      authenticated_(state_.acsUsername.empty() && state_.acsPassword.empty()) {}

const SessionState& CHalyardHttp::state() const { return state_; }

void CHalyardHttp::log(std::string_view message) { logs_.WriteOperationLog(message); }

void CHalyardHttp::run() {
    log("Waiting for CPE session request");
    log("\tAdding URL " + state_.listenUrl);
    state_.clearReplyFlags();
    log("\tListening to requests");
    // The link is re-read before each wait. A receive that yields nothing ends the loop, and
    // finish runs however the loop ended.
    while (waitDialog_.isSet()) {
        std::optional<HttpRequest> request = queue_.receive();
        if (!request) break;
        if (!handleRequest(*request)) break;
    }
    finish();
}

HttpReply CHalyardHttp::serveOne(const HttpRequest& request, bool* runGoesOn) {
    HttpReply reply;
    captured_ = &reply;
    // The request is copied because handleRequest may trim or move its body. Setting captured_
    // makes deliver store the reply here instead of queueing it.
    HttpRequest copy = request;
    const bool goesOn = handleRequest(copy);
    captured_ = nullptr;
    if (runGoesOn) *runGoesOn = goesOn;
    return reply;
}

bool CHalyardHttp::handleRequest(HttpRequest& request) {
    // An address that passed once is not checked again. A failed check answers with a challenge
    // and returns true, so the run waits for the retry.
    if (!authenticated_ && !trustedPeers_.contains(request.remoteAddress)) {
        if (!CheckBasicAuthorization(request)) {
            log("Sending ACS Authentication request");
            SendAuthenticationChallenge(request);
            return true;
        }
        trustedPeers_.insert(request.remoteAddress);
    }
    if (request.method == "GET") {
        const std::string body = "Halyard";
        SendResponse(request, 200, "OK", &body);
        return false;
    }
    if (request.method == "POST") {
        HandlePost(request);
        return decideAfterPost(request);
    }
    return handleOtherVerb(request);
}

bool CHalyardHttp::CheckBasicAuthorization(const HttpRequest& request) {
    // Once the device is in, a stranger's refusal must not change what the
    // operator is told at the end.
    const bool deviceIn = !trustedPeers_.empty();
    auto setMessage = [&](const char* text) {
        if (!deviceIn) state_.resultMessage = text;
    };
    // Until some peer is trusted, each check first clears the message, so a later success leaves
    // no stale fault.
    setMessage("");
    const std::string& header = request.authorization;
    if (header.size() < 6) {
        setMessage("Fault: Authorization header too short.");
        return false;
    }
    if (FoldAsciiCase(header.substr(0, 5)) != "basic") {
        setMessage("Fault: Authorization header does not start with type 'basic'!");
        return false;
    }
    // The encoded part starts at offset 6, after "basic" and one more character. A decode failure
    // or an empty result is logged, but leaves the message as cleared above.
    const std::optional<std::string> decoded = DecodeBase64(std::string_view(header).substr(6));
    if (!decoded || decoded->empty()) {
        log("\tAuthentication failed, wrong username or password");
        return false;
    }
    const auto colon = decoded->find(':');
    const std::string username = decoded->substr(0, colon);
    // With no colon, the user name and the password are both the whole decoded text: "abc" is
    // checked as user "abc", password "abc".
    const std::string password = colon == std::string::npos ? *decoded : decoded->substr(colon + 1);
    // The user name ignores letter case as it always has; the password is a
    // secret and must match exactly.
    if (FoldAsciiCase(username) != FoldAsciiCase(state_.acsUsername) ||
        password != state_.acsPassword) {
        setMessage("Fault: Authorization failed.");
        log("\tAuthentication failed, wrong username or password");
        return false;
    }
    log("\tAuthentication completed successfully");
    return true;
}

void CHalyardHttp::HandlePost(HttpRequest& request) {
    // The flags are reset so that decideAfterPost sees only this message's kind. An empty POST
    // leaves them all false, so it gets the pending RPC or a 204.
    state_.faultReceived = state_.informReceived = state_.transferCompleteReceived = false;
    // The logged address is cut to 64 characters.
    const std::string address = request.remoteAddress.substr(0, 64);
    if (request.body.empty()) {
        log("Receiving CPE Empty Post message");
        log("\tReceiving empty Post message from: " + address);
        return;
    }
    // The body is 8-bit text that ends at its first zero byte.
    std::string& body = request.body;
    // "<a>\0junk" becomes "<a>", and the tags and the log below see only that.
    if (const std::size_t nul = body.find('\0'); nul != std::string::npos) body.resize(nul);
    // A body without the ID tag keeps the previous cwmpId, while a tag with no '>' clears it.
    if (const auto at = Find(body, "<cwmp:ID"); at != std::string::npos) {
        // Only the text up to the next '<': never a copy of the rest of a large body.
        const auto gt = body.find('>', at);
        if (gt == std::string::npos) {
            state_.cwmpId.clear();
        } else {
            const auto end = body.find('<', gt + 1);
            // For "<cwmp:ID x=\"1\">7</cwmp:ID>" this stores "7".
            state_.cwmpId = body.substr(gt + 1, end == std::string::npos ? end : end - gt - 1);
        }
    }
    // Classified before the XML is logged, so the "Receiving ..." line comes before the body.
    classify(body);
    log("\tReceiving Post message from: " + address);
    logs_.WriteOperationXml(body);
    // Last use of the body: the parser may take it apart.
    if (!state_.informReceived) parser_.parseResponse(std::move(body), state_);
}

void CHalyardHttp::classify(const std::string& body) {
    SessionState& s = state_;
    const std::string& id = s.cwmpId;
    const TaggedMessages tagged = FindTaggedMessages(body);
    // Exactly one branch applies, and tags win over the ID: a body holding both Inform and Fault
    // counts only as an Inform. An ID that matches no known request sets no flag.
    if (tagged.inform) {
        s.informReceived = true;
        log("Receiving CPE Inform message");
    } else if (tagged.transferComplete) {
        s.transferCompleteReceived = true;
        ApplyTransferComplete(s, TextAfter(body, "<CommandKey>"));
        log("Receiving CPE Transfer Complete message");
    } else if (tagged.fault) {
        s.faultReceived = true;
        log("Receiving CPE Fault message");
    } else if (id == cwmp::kGetNamesId) {
        s.namesReplied = true;
        log("Receiving CPE Get Parameter Names Response message");
    } else if (id == cwmp::kGetValuesId) {
        s.valuesReplied = true;
        log("Receiving CPE Get Parameter Values Response message");
    } else if (id == cwmp::kSetParameterId) {
        s.setReplied = true;
        log("Receiving CPE Set Parameter Values Response message");
    } else if (id == cwmp::kSetPingId) {
        s.pingSetReplied = true;
        log("Receiving CPE Ping Response message");
    } else if (id == cwmp::kDownloadId) {
        s.downloadReplied = true;
        ApplyDownloadStatus(s, TextAfter(body, "<Status>"));
        log("Receiving CPE Download Response message");
    } else if (id == cwmp::kUploadId) {
        s.uploadReplied = true;
        ApplyUploadStatus(s, TextAfter(body, "<Status>"));
        log("Receiving CPE Upload Response message");
    } else if (id == cwmp::kFactoryResetId) {
        s.factoryResetReplied = true;
        s.resultMessage = "Success: Factory Reset performed.";
        log("Receiving CPE Factory Reset Response message");
    } else if (id == cwmp::kRebootId) {
        s.rebootReplied = true;
        s.resultMessage = "Success: Reboot performed.";
        log("Receiving CPE Reboot Response message");
    } else {
        log("Receiving CPE Unknown message");
    }
}

bool CHalyardHttp::decideAfterPost(const HttpRequest& request) {
    // A Fault closes the session. An Inform, a TransferComplete or any pending RPC gets the next
    // composed envelope with 200, and the run goes on.
    if (state_.faultReceived) return closeSession(request);
    if (state_.informReceived || state_.transferCompleteReceived ||
        FindPendingRpc(state_) != PendingRpc::None) {
        ComposeAndSend(state_, logs_,
                       [&](std::string envelope) { SendResponse(request, 200, "OK", &envelope); });
        return true;
    }
    return closeSession(request);
}

bool CHalyardHttp::closeSession(const HttpRequest& request) {
    log("Sending ACS Close Session message");
    log("\tSending ACS No Content message");
    SendResponse(request, 204, "No Content", nullptr);
    // After the 204, whether the run continues depends on whether another session is awaited.
    return ShouldAwaitNextSession(state_);
}

bool CHalyardHttp::handleOtherVerb(const HttpRequest& request) {
    log("Receiving Unknown request");
    log("\tReceiving " + std::to_string(HttpVerbNumber(request.method)) + " request");
    log("Sending Unknown Verb message");
    log("\tSending Not Implemented message");
    SendResponse(request, 501, "Not Implemented", nullptr);
    // An unsupported verb ends the run after its 501.
    return false;
}

void CHalyardHttp::finish() {
    // Closed before anything is shown, so that a device coming back while the
    // operator reads the result is turned away at once, not left hanging. The
    // last reply (the 204 closing the session) still goes out first.
    queue_.close(HttpRequestQueue::kLastReplyGrace);
    log("Session finished");
    // Each step re-reads the link: after Stop nothing more reaches the operator.
    if (auto observer = waitDialog_.get())
        observer->closeWaitDialog();
    else
        return;
    log("\tSession display information results");
    if (auto observer = waitDialog_.get())
        observer->fitResultColumns();
    else
        return;
    // A set value is written into the table only when no result message was set. A name with no
    // exact row changes nothing.
    if (!state_.setName.empty() && state_.resultMessage.empty()) {
        // Found and changed under one lock: the window may sort the list
        // as soon as its wait dialog is closed.
        results_.edit([&](ResultsTable::Editor& rows) {
            if (const auto row = rows.findRowExact(state_.setName)) {
                rows.setValue(*row, state_.setValue);
            }
        });
    } else if (!state_.resultMessage.empty()) {
        if (auto observer = waitDialog_.get()) observer->showMessage(state_.resultMessage);
    }
}

void CHalyardHttp::SendResponse(const HttpRequest& request, int status, const std::string& reason,
                                const std::string* body) {
    HttpReply reply;
    reply.status = status;
    reply.reason = reason;
    reply.headers = {{"Content-Type", kXmlContentType},
                     {"Content-Length", std::to_string(body ? body->size() : 0)}};
    if (body) reply.body = *body;
    deliver(request, std::move(reply));
}

void CHalyardHttp::SendAuthenticationChallenge(const HttpRequest& request) {
    HttpReply reply;
    reply.status = 401;
    reply.reason = "Authentication Required";
    // The 401 carries only the challenge header, asking for Basic credentials.
    reply.headers = {{"WWW-Authenticate", "Basic realm=\"Halyard\""}};
    deliver(request, std::move(reply));
}

void CHalyardHttp::deliver(const HttpRequest& request, HttpReply reply) {
    // captured_ is non-null only while serveOne is running.
    if (captured_) {
        *captured_ = std::move(reply);
    } else {
        queue_.reply(request.id, std::move(reply));
    }
}

}  // namespace halyard
