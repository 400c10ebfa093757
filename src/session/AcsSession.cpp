#include "session/AcsSession.h"

#include <algorithm>
#include <array>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "cwmp/CwmpComposer.h"
#include "cwmp/CwmpTags.h"
#include "cwmp/DataModelRoot.h"
#include "cwmp/InformFields.h"
#include "cwmp/ResponseHandler.h"
#include "cwmp/RpcReplyReader.h"
#include "cwmp/SecretMask.h"
#include "cwmp/Tr181Mapping.h"
#include "results/ResultsTable.h"
#include "session/ComposeAndSend.h"
#include "session/RunResult.h"
#include "session/SecretScanAhead.h"
#include "session/SessionLogs.h"
#include "session/SessionObserver.h"
#include "util/Base64.h"
#include "util/FindText.h"

namespace halyard {

namespace {

constexpr const char* kXmlContentType = "text/xml; charset=utf-8";

// A reply from this size on is written to the operation log on a thread of
// its own while it is read; a smaller one costs less than the thread.
constexpr std::size_t kConcurrentLogFrom = 1024 * 1024;

// Writes a body to the operation log on a thread of its own; waited for
// before the body may change or go, at the latest when this goes.
class ConcurrentXmlLog {
  public:
    ConcurrentXmlLog(SessionLogs& logs, const std::string& body, SecretScanAhead& secrets) {
        try {
            writer_ = std::thread(
                [&logs, &body, &secrets] { logs.writeOperationXml(body, &secrets.places()); });
        } catch (const std::system_error&) {
            logs.writeOperationXml(body, &secrets.places());
        }
    }
    ~ConcurrentXmlLog() { wait(); }
    ConcurrentXmlLog(const ConcurrentXmlLog&) = delete;
    ConcurrentXmlLog& operator=(const ConcurrentXmlLog&) = delete;

    void wait() {
        if (writer_.joinable()) writer_.join();
    }

  private:
    std::thread writer_;
};

// The text between `open` and the next "<" (empty when `open` is absent).
std::string TextAfter(const std::string& body, std::string_view open) {
    const auto at = FindText(body, open);
    if (at == std::string::npos) return {};
    const auto begin = at + open.size();
    const auto end = body.find('<', begin);
    return body.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// 2000000 as "2,000,000", as the operator reads it.
std::string GroupedNumber(std::uint64_t number) {
    std::string digits = std::to_string(number);
    for (auto at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// Sizes as the operator reads them: whole MiB, rounded up.
std::string MebibytesText(std::size_t bytes) {
    return GroupedNumber((std::uint64_t{bytes} + (1u << 20) - 1) >> 20) + " MiB";
}

std::string RefusalText(const RefusedBody& refused) {
    const std::string of =
        refused.announced > 0 ? " of " + GroupedNumber(refused.announced) : std::string();
    switch (refused.reason) {
        case RefusedBody::Reason::TooLarge:
            return "its body" + of + " bytes is larger than the " + GroupedNumber(refused.limit) +
                   " bytes accepted (413)";
        case RefusedBody::Reason::NoRoom:
            return "its body did not fit in the memory kept for messages (503)";
        case RefusedBody::Reason::Cut:
            break;
    }
    return "the connection closed after " + GroupedNumber(refused.received) + of +
           " bytes of its body";
}

using Reply = ReplyKind;

struct ReplyName {
    const char* id;
    const char* element;
    Reply reply;
};

constexpr std::array<ReplyName, 15> kReplies{{
    {cwmp::kGetNamesId, "GetParameterNamesResponse", Reply::Names},
    {cwmp::kGetValuesId, "GetParameterValuesResponse", Reply::Values},
    {cwmp::kSetParameterId, "SetParameterValuesResponse", Reply::Set},
    {cwmp::kSetPingId, "", Reply::PingSet},  // by its element, a Set reply (below)
    {cwmp::kDownloadId, "DownloadResponse", Reply::Download},
    {cwmp::kUploadId, "UploadResponse", Reply::Upload},
    {cwmp::kFactoryResetId, "FactoryResetResponse", Reply::FactoryReset},
    {cwmp::kRebootId, "RebootResponse", Reply::Reboot},
    {cwmp::kAddObjectId, "AddObjectResponse", Reply::AddObject},
    {cwmp::kDeleteObjectId, "DeleteObjectResponse", Reply::DeleteObject},
    {cwmp::kGetAttributesId, "GetParameterAttributesResponse", Reply::Attributes},
    {cwmp::kSetAttributesId, "SetParameterAttributesResponse", Reply::SetAttributes},
    {cwmp::kGetRpcMethodsId, "GetRPCMethodsResponse", Reply::RpcMethods},
    {cwmp::kScheduleInformId, "ScheduleInformResponse", Reply::ScheduleInform},
    {cwmp::kSetTraceRouteId, "", Reply::TraceRouteSet},  // by its element, a Set reply
}};

Reply ReplyById(std::string_view id) {
    for (const ReplyName& name : kReplies) {
        if (id == name.id) return name.reply;
    }
    return Reply::None;
}

// The operator's values and the settings of the ping and of the traceroute
// all go in a SetParameterValues; what was sent last tells which one this
// answers.
Reply ReplyByElement(std::string_view element, const SessionState& state) {
    if (element.empty()) return Reply::None;
    for (const ReplyName& name : kReplies) {
        if (element != name.element) continue;
        if (name.reply == Reply::Set && state.lastRpcSent == PendingRpc::SetPing) {
            return Reply::PingSet;
        }
        if (name.reply == Reply::Set && state.lastRpcSent == PendingRpc::SetTraceRoute) {
            return Reply::TraceRouteSet;
        }
        return name.reply;
    }
    return Reply::None;
}

// A reply to an RPC this run never sent counts as unknown: it must neither
// add rows nor tell the operator of something not asked for.
Reply UnlessUnasked(Reply reply, const SessionState& s) {
    bool asked = true;
    switch (reply) {
        case Reply::AddObject:
            asked = !s.addObjectPath.empty();
            break;
        case Reply::DeleteObject:
            asked = !s.deleteObjectPath.empty();
            break;
        case Reply::Attributes:
            asked = !s.attributesPath.empty();
            break;
        case Reply::SetAttributes:
            asked = !s.setAttributes.empty();
            break;
        case Reply::RpcMethods:
            asked = s.getRpcMethods != 0;
            break;
        case Reply::ScheduleInform:
            asked = !s.scheduleInformDelay.empty();
            break;
        default:
            break;
    }
    return asked ? reply : Reply::None;
}

// What a Status of 1 (applied, but only once the device reboots) tells.
std::string AfterRebootNote(const std::string& status) {
    return status == "1" ? " The device applies this only after it reboots (Status 1)." : "";
}

// What an AddObjectResponse tells the operator; its instance number noted.
void ApplyAddObjectReply(SessionState& s, const std::string& body) {
    const std::string number = TextAfter(body, "<InstanceNumber>");
    s.addedInstance = ReadInstanceNumber(number);
    if (!s.addedInstance) {
        constexpr std::size_t kShown = 40;
        const std::string shown =
            number.size() > kShown ? number.substr(0, kShown) + "..." : number;
        s.setResult(ResultKind::Fault,
                    "Fault: The device added an object under " + s.addObjectPath +
                        " but gave no valid instance number (\"" + shown + "\").");
        return;
    }
    const std::string instance = s.addObjectPath + std::to_string(*s.addedInstance) + ".";
    // The path's own final "." ends the sentence.
    s.setResult(ResultKind::Success, "Success: Added instance " + std::to_string(*s.addedInstance) +
                                         ": " + instance +
                                         AfterRebootNote(TextAfter(body, "<Status>")));
}

// A message of the device's own that asks something of the ACS, rather than
// answering it: any CWMP method that is not a response, Inform or
// TransferComplete (GetRPCMethods, AutonomousTransferComplete, Kicked,
// RequestDownload, ...).
bool IsDeviceRequest(std::string_view method) {
    return !method.empty() && !method.ends_with("Response") && method != "Inform" &&
           method != "TransferComplete" && method != "Fault";
}

std::string DeviceRequestLogLine(std::string_view method) {
    if (method == "GetRPCMethods") return "Receiving CPE Get RPC Methods message";
    if (method == "AutonomousTransferComplete") {
        return "Receiving CPE Autonomous Transfer Complete message";
    }
    return "Receiving CPE " + std::string(method) + " request";
}

// What the operator is told of a TransferComplete for another operation.
std::string EarlierTransferText(const std::string& body, const std::string& commandKey) {
    const std::string code = TextAfter(body, "<FaultCode>");
    std::string text =
        "The device also reported an earlier transfer: CommandKey \"" + commandKey + "\", ";
    if (code.empty() || code == "0") {
        text += "completed";
    } else {
        text += "failed with " + TextAfter(body, "<FaultString>") + " (" + code + ")";
    }
    text += ", started " + TextAfter(body, "<StartTime>") + ", ended " +
            TextAfter(body, "<CompleteTime>") + ".";
    return text;
}

}  // namespace

int HttpVerbNumber(std::string_view method) {
    static constexpr std::array<std::string_view, 17> kVerbs = {
        "OPTIONS", "GET",  "HEAD",     "POST",      "PUT",   "DELETE", "TRACE",  "CONNECT", "TRACK",
        "MOVE",    "COPY", "PROPFIND", "PROPPATCH", "MKCOL", "LOCK",   "UNLOCK", "SEARCH"};
    for (std::size_t i = 0; i < kVerbs.size(); ++i) {
        if (kVerbs[i] == method) return static_cast<int>(i) + 3;
    }
    return 1;
}

AcsSession::AcsSession(SessionState state, ObserverLink& waitDialog, SessionLogs& logs,
                       RequestChannel& channel, ResponseHandler& parser, ResultsTable& results,
                       RunLimits limits, AdmissionRules admission)
    : state_(std::move(state)),
      waitDialog_(waitDialog),
      logs_(logs),
      channel_(channel),
      parser_(parser),
      results_(results),
      authenticated_(state_.acsUsername.empty() && state_.acsPassword.empty()),
      limits_(limits),
      loginThrottle_(limits.loginDelay, limits.longestLoginDelay),
      authentication_(state_.acsDigest ? AcsAuthScheme::Digest : AcsAuthScheme::Basic,
                      state_.acsUsername, state_.acsPassword),
      refusals_(state_.deviceAddress),
      admission_(std::move(admission)) {}

const SessionState& AcsSession::state() const { return state_; }

bool AcsSession::credentialsRefused() const {
    return trustedPeers_.empty() && !authenticated_ &&
           state_.resultMessage == "Fault: Authorization failed.";
}

void AcsSession::log(std::string_view message) {
    background_.writeLine();
    logs_.writeOperationLog(message);
}

void AcsSession::run() {
    log("Waiting for CPE session request");
    log("\tAdding URL " + state_.listenUrl);
    if (state_.listenUrl.starts_with("https:")) log("\tListening on " + state_.listenUrl);
    state_.clearReplyFlags();
    state_.readingByName = state_.valuesByName;
    log("\tListening to requests");
    while (waitDialog_.isSet()) {
        if (const auto due = nextWake(); due && !channel_.waitFor(*due)) {
            if (trustedPeers_.empty() && refusals_.givenUp(LoginThrottle::Clock::now())) {
                endWithError("Fault: Authorization failed.", ResultKind::Fault);
                break;
            }
            loginThrottle_.release(channel_, false);
            continue;
        }
        std::optional<HttpRequest> request = channel_.receive();
        if (!request) break;
        if (!handleRequest(*request)) break;
    }
    finish();
}

bool AcsSession::handleRequest(HttpRequest& request) {
    // A names reply still being read is done first: what follows may look
    // at its rows.
    const bool namesRead = background_.finish(state_);
    if (request.refusedBody) return handleRefusedBody(request);
    if (request.connectionNotice) return handleConnectionNotice(request);
    refusals_.requestFrom(request.remoteAddress);
    if (!request.tls.empty()) {
        log("\tTLS connection from " + request.remoteAddress.substr(0, 64) + ": " + request.tls);
    }
    if (!authenticated_ && !trustedPeers_.contains(request.remoteAddress)) {
        if (!checkAuthorization(request)) return refuseLogin(request);
        trustedPeers_.insert(request.remoteAddress);
    }
    // Someone checking that the port answers (a browser, a monitor): told
    // so, and the run goes on. Only Stop, the limits and the operation's own
    // end end a run.
    if (request.method == "GET") {
        log("\tAnswered a GET from " + request.remoteAddress.substr(0, 64));
        const std::string body = "Halyard";
        sendResponse(request, 200, "OK", &body);
        return true;
    }
    if (request.method == "POST") {
        if (namesRead && rowsPastLimit(request)) return false;
        const CwmpTags tags = readTags(request);
        if (const auto verdict = admit(request, tags); verdict != DeviceAdmission::Verdict::Serve) {
            answerUnserved(request, tags, verdict);
            return true;
        }
        if (const std::string passed = limitPassedBy(request); !passed.empty()) {
            return stopAtLimit(request, passed);
        }
        if (devicePeers_.insert(request.remoteAddress).second) {
            channel_.trustPeer(request.remoteAddress);
        }
        handlePost(request, tags);
        // Rows still being read are counted when the next request comes.
        if (!background_.reading() && rowsPastLimit(request)) return false;
        return decideAfterPost(request);
    }
    return handleOtherVerb(request);
}

bool AcsSession::rowsPastLimit(const HttpRequest& request) {
    if (results_.rowCount() <= limits_.maxRows) return false;
    stopAtLimit(request, rowLimitMessage());
    return true;
}

std::string AcsSession::rowLimitMessage() const {
    return "Error: The device sent more than " + GroupedNumber(limits_.maxRows) +
           " parameters; the session was stopped.";
}

bool AcsSession::checkAuthorization(const HttpRequest& request) {
    const AcsAuthentication::Verdict verdict =
        authentication_.check(request, LoginThrottle::Clock::now());
    wrongCredentials_ = verdict.wrongCredentials;
    staleNonce_ = verdict.stale;
    // Once the device is in, a stranger's refusal must not change what the
    // operator is told at the end.
    if (trustedPeers_.empty()) state_.setResult(ResultKind::Fault, verdict.fault);
    if (verdict.accepted) log("\tAuthentication completed successfully");
    return verdict.accepted;
}

// A device that closed the connection on which it was refused may have given up.
bool AcsSession::handleConnectionNotice(const HttpRequest& request) {
    if (*request.connectionNotice == ConnectionNotice::PlainHttpOnTls) {
        tellPlainHttpOnTls(request.remoteAddress);
        return true;
    }
    if (*request.connectionNotice == ConnectionNotice::ClosedAfterRefusal &&
        trustedPeers_.empty()) {
        refusals_.closedAfterRefusal(request.remoteAddress, LoginThrottle::Clock::now());
    }
    return true;
}

// Said once per address (a few addresses at most): a stranger repeating it
// must not fill the log, and the operator needs to hear it only once.
void AcsSession::tellPlainHttpOnTls(const std::string& address) {
    constexpr std::size_t kMostAddressesTold = 8;
    if (wrongSchemeTold_.size() >= kMostAddressesTold || !wrongSchemeTold_.insert(address).second) {
        return;
    }
    const std::string note = "A plain HTTP request came from " + address.substr(0, 64) +
                             " to the HTTPS port: if that is the device, its ACS URL must start "
                             "with https://, or turn off \"Use HTTPS\" for it.";
    log(note);
    if (wrongSchemeTold_.size() == 1) {
        wrongSchemeNote_ = note;
        if (auto observer = waitDialog_.get()) observer->showMessage(note);
    }
}

std::optional<LoginThrottle::Clock::time_point> AcsSession::nextWake() const {
    auto due = loginThrottle_.nextDue();
    if (const auto back = refusals_.deadline(); back && trustedPeers_.empty()) {
        due = due ? std::min(*due, *back) : *back;
    }
    return due;
}

CwmpTags AcsSession::readTags(HttpRequest& request) {
    // The body is 8-bit text that ends at its first zero byte.
    std::string& body = request.body;
    const std::size_t nul = request.firstZero ? *request.firstZero : body.find('\0');
    if (nul < body.size()) body.resize(nul);
    if (body.empty()) return {};
    return request.tagScan.read(body);
}

// An Inform opens a CWMP session and is judged by the device it names; any
// other message belongs to the session it came in.
DeviceAdmission::Verdict AcsSession::admit(const HttpRequest& request, const CwmpTags& tags) {
    using Verdict = DeviceAdmission::Verdict;
    if (!tags.inform) return admission_.verdictFor(request);
    lastInform_ = ReadInformDetails(request.body);
    const std::string address = request.remoteAddress.substr(0, 64);
    const std::string identity = lastInform_.identity();
    std::string line =
        "Device: " + (identity.empty() ? std::string("(no serial number)") : identity);
    if (!lastInform_.manufacturer.empty()) line += " (" + lastInform_.manufacturer + ")";
    line += " from " + (address.empty() ? std::string("an unknown address") : address);
    if (!lastInform_.events.empty()) line += ", events " + lastInform_.eventsText();
    log(line);
    const Verdict verdict = admission_.admitInform(lastInform_, request, &replyCookie_);
    if (informSeen_) informSeen_(lastInform_, address, verdict);
    return verdict;
}

// Another device's session ends at once and cleanly: its Inform is
// answered, and whatever it sends next gets 204. Nothing of the operation
// reaches it, and nothing it sends changes the run.
void AcsSession::answerUnserved(const HttpRequest& request, const CwmpTags& tags,
                                DeviceAdmission::Verdict verdict) {
    const std::string address = request.remoteAddress.substr(0, 64);
    if (tags.inform) {
        if (verdict == DeviceAdmission::Verdict::LeaveAlone) {
            const std::string named = LeftAloneText({{lastInform_.identity(), address}});
            log("Left alone: another device informed: " + named);
            if (auto observer = waitDialog_.get()) {
                observer->setStage("Another device informed and was left alone: " + named);
            }
        }
        const std::string envelope = cwmp::InformResponse(tags.id.value_or(""));
        sendResponse(request, 200, "OK", &envelope);
        return;
    }
    if (!request.body.empty()) {
        log("\tLeft alone: a message from " + address + " outside the session served");
    }
    sendResponse(request, 204, "No Content", nullptr);
}

void AcsSession::handlePost(HttpRequest& request, const CwmpTags& tags) {
    state_.faultReceived = state_.informReceived = state_.transferCompleteReceived = false;
    state_.reply = Reply::None;
    state_.deviceRequest.clear();
    const std::string address = request.remoteAddress.substr(0, 64);
    if (request.body.empty()) {
        log("Receiving CPE Empty Post message");
        log("\tReceiving empty Post message from: " + address);
        return;
    }
    std::string& body = request.body;
    // Joined before the body is freed at the end.
    std::unique_ptr<SecretScanAhead> secrets;
    if (body.size() >= kConcurrentLogFrom) secrets = std::make_unique<SecretScanAhead>(body);
    if (tags.id) state_.cwmpId = *tags.id;
    state_.cwmpPrefix = tags.prefix;
    const Reply reply = classify(body, tags);
    log("\tReceiving Post message from: " + address);
    const bool parsed = !state_.informReceived && state_.deviceRequest.empty();
    if (parsed && body.size() >= kConcurrentLogFrom && reply == Reply::Names &&
        !state_.readingByName) {
        // The values request that follows does not depend on these rows:
        // the device builds its reply while they are read.
        background_.start(logs_, parser_, std::move(body), state_, std::move(secrets));
        return;
    }
    if (parsed && secrets) {
        // Written while it is read, on two cores at once: both only read the
        // body until the parser would take it apart.
        ConcurrentXmlLog logging(logs_, body, *secrets);
        parser_.parseResponse(std::move(body), state_, [&logging] { logging.wait(); });
    } else {
        logs_.writeOperationXml(body, secrets ? &secrets->places() : nullptr);
        if (state_.informReceived) {
            noteInform();
            return;
        }
        if (!state_.deviceRequest.empty()) return;
        // Last use of the body: the parser may take it apart.
        parser_.parseResponse(std::move(body), state_);
    }
    // Freed here, not with the request after the next message has gone out:
    // the device's next reply may then already be coming in.
    secrets.reset();
    std::string().swap(body);
    if (reply == Reply::Names && state_.readingByName) takeValueNames();
}

Reply AcsSession::classify(const std::string& body, const CwmpTags& tags) {
    SessionState& s = state_;
    if (tags.inform) {
        s.informReceived = true;
        if (auto observer = waitDialog_.get()) observer->setStage("In session with the device");
        log("Receiving CPE Inform message");
        return Reply::None;
    }
    if (tags.transferComplete) {
        s.transferCompleteReceived = true;
        const std::string commandKey = TextAfter(body, "<CommandKey>");
        if (!ApplyTransferComplete(s, commandKey)) {
            s.earlierTransfers.push_back(EarlierTransferText(body, commandKey));
        }
        log("Receiving CPE Transfer Complete message");
        return Reply::None;
    }
    if (tags.fault) {
        s.faultReceived = true;
        log("Receiving CPE Fault message");
        return Reply::None;
    }
    // The ID the ACS gave first; a device that does not echo it is known by
    // its response element; a body with neither keeps the last ID seen.
    Reply reply = tags.id ? ReplyById(s.cwmpId) : Reply::None;
    if (reply == Reply::None) reply = ReplyByElement(tags.method, s);
    if (reply == Reply::None && IsDeviceRequest(tags.method)) {
        s.deviceRequest = tags.method;
        log(DeviceRequestLogLine(tags.method));
        return Reply::None;
    }
    if (reply == Reply::None && !tags.id) reply = ReplyById(s.cwmpId);
    reply = UnlessUnasked(reply, s);
    s.reply = reply;
    applyReply(reply, body);
    return reply;
}

void AcsSession::applyReply(Reply reply, const std::string& body) {
    SessionState& s = state_;
    switch (reply) {
        case Reply::Names:
            s.namesReplied = true;
            return log("Receiving CPE Get Parameter Names Response message");
        case Reply::Values:
            s.valuesReplied = true;
            return log("Receiving CPE Get Parameter Values Response message");
        case Reply::Set:
            s.setReplied = true;
            return log("Receiving CPE Set Parameter Values Response message");
        case Reply::PingSet:
            s.pingSetReplied = true;
            return log("Receiving CPE Ping Response message");
        case Reply::Download:
            s.downloadReplied = true;
            ApplyDownloadStatus(s, TextAfter(body, "<Status>"));
            return log("Receiving CPE Download Response message");
        case Reply::Upload:
            s.uploadReplied = true;
            ApplyUploadStatus(s, TextAfter(body, "<Status>"));
            return log("Receiving CPE Upload Response message");
        case Reply::FactoryReset:
            s.factoryResetReplied = true;
            s.setResult(ResultKind::Success, "Success: Factory Reset performed.");
            return log("Receiving CPE Factory Reset Response message");
        case Reply::Reboot:
            s.rebootReplied = true;
            s.setResult(ResultKind::Success, "Success: Reboot performed.");
            return log("Receiving CPE Reboot Response message");
        case Reply::AddObject:
            s.addObjectReplied = true;
            ApplyAddObjectReply(s, body);
            return log("Receiving CPE Add Object Response message");
        case Reply::DeleteObject:
            s.deleteObjectReplied = true;
            s.setResult(ResultKind::Success, "Success: Deleted instance " + s.deleteObjectPath +
                                                 AfterRebootNote(TextAfter(body, "<Status>")));
            return log("Receiving CPE Delete Object Response message");
        case Reply::Attributes:
            s.attributesReplied = true;
            return log("Receiving CPE Get Parameter Attributes Response message");
        case Reply::SetAttributes:
            s.setAttributesReplied = true;
            s.setResult(ResultKind::Success, "Success: Parameter attributes changed.");
            return log("Receiving CPE Set Parameter Attributes Response message");
        case Reply::RpcMethods:
            s.rpcMethodsReplied = true;
            return log("Receiving CPE Get RPC Methods Response message");
        case Reply::ScheduleInform:
            s.scheduleInformReplied = true;
            s.setResult(ResultKind::Success,
                        "Success: The device will inform in " + s.scheduleInformDelay +
                            (s.scheduleInformDelay == "1" ? " second." : " seconds."));
            return log("Receiving CPE Schedule Inform Response message");
        case Reply::TraceRouteSet:
            s.traceRouteSetReplied = true;
            return log("Receiving CPE TraceRoute Response message");
        case Reply::None:
            return log("Receiving CPE Unknown message");
    }
}

void AcsSession::noteInform() {
    readByNamesAfterDrop();
    noteDataModelRoot();
    std::string url = lastInform_.connectionRequestUrl;
    // A URL is short; anything longer is no address to offer the operator.
    constexpr std::size_t kLongestUrl = 2048;
    if (url.empty() || url.size() > kLongestUrl) return;
    // Logged, shown and kept without its password: a URL with one cannot be
    // taken over as the CPE address anyway.
    url = MaskUrlPassword(url);
    log("\tConnection request URL reported: " + url);
    state_.reportedConnectionRequestUrl = std::move(url);
}

// Learnt before the first RPC goes out, so the built-in reads and the ping
// are sent in the device's own data model from the start.
void AcsSession::noteDataModelRoot() {
    const DataModelRoot root = lastInform_.root;
    if (root != DataModelRoot::Unknown && root != state_.rootSeen) {
        state_.rootSeen = root;
        log(std::string("\tData model root: ") + RootObjectName(root));
    }
    FollowDeviceDataModel(state_);
}

// The names the names reply gave, objects left out, in the order shown.
void AcsSession::takeValueNames() {
    state_.valueNames.clear();
    state_.valueNamesSent = 0;
    const std::size_t count = results_.rowCount();
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = results_.row(i).name;
        if (!name.empty() && name.back() != '.') state_.valueNames.push_back(std::move(name));
    }
    // Nothing to ask for: the read is complete as it stands.
    if (state_.valueNames.empty()) state_.valuesReplied = true;
}

// A body the listener did not take is logged with its sender. The device's
// own ends the run at once when it was turned away (it has had its 413 or
// 503 and gives up); one it broke off is kept to tell, should the run then
// wait in vain.
bool AcsSession::handleRefusedBody(const HttpRequest& request) {
    const RefusedBody& refused = *request.refusedBody;
    const std::string& from = request.remoteAddress;
    const std::string sender = from.empty() ? std::string("an unknown address") : from;
    const auto now = RefusalSummary::Clock::now();
    for (const std::string& line : refusalSummary_.due(now, false)) log(line);
    if (refusalSummary_.note(sender, now))
        log("Refused a request from " + sender + ": " + RefusalText(refused));
    // Before a POST of its own has been served, nobody is known to be the device.
    if (!devicePeers_.contains(from)) return true;
    if (refused.reason == RefusedBody::Reason::Cut) {
        cutBodyNote_ = "Error: The device's message broke off after " +
                       GroupedNumber(refused.received) + " bytes; no answer followed.";
        if (auto observer = waitDialog_.get()) observer->showMessage(cutBodyNote_);
        return true;
    }
    const std::string size = MebibytesText(std::max(refused.announced, refused.received));
    const std::string message =
        refused.reason == RefusedBody::Reason::TooLarge
            ? "Error: The device's reply (" + size + ") is larger than the " +
                  MebibytesText(refused.limit) + " this session accepts."
            : "Error: The device's reply (" + size +
                  ") did not fit in the memory this session keeps for messages.";
    endWithError(message);
    return false;
}

const std::string& AcsSession::cutBodyNote() const { return cutBodyNote_; }

const std::string& AcsSession::wrongSchemeNote() const { return wrongSchemeNote_; }

bool AcsSession::servedAnyone() const { return !devicePeers_.empty(); }

// The bounds checked before a POST is served; the message that ends the run
// when one is passed, or "".
std::string AcsSession::limitPassedBy(const HttpRequest& request) {
    bodyBytesServed_ += request.body.size();
    if (++postsServed_ > limits_.maxPosts) {
        return "Error: The device sent more than " + GroupedNumber(limits_.maxPosts) +
               " messages; the session was stopped.";
    }
    if (bodyBytesServed_ > limits_.maxBodyBytes) {
        return "Error: The device sent more than " + GroupedNumber(limits_.maxBodyBytes >> 20) +
               " MiB; the session was stopped.";
    }
    return {};
}

// The rows read so far stay; the device is told the session is over.
bool AcsSession::stopAtLimit(const HttpRequest& request, const std::string& message) {
    endWithError(message);
    closeSession(request);
    return false;
}

void AcsSession::endWithError(const std::string& message, ResultKind kind) {
    log("Session stopped");
    log("\t" + message);
    state_.setResult(kind, message);
}

bool AcsSession::decideAfterPost(const HttpRequest& request) {
    if (state_.faultReceived) {
        if (retryByName()) return sendNext(request);
        // A fault to the operation's own RPC ends it: sending the same RPC
        // again in a later session would only fail the same way.
        closeSession(request);
        return false;
    }
    if (state_.informReceived || state_.transferCompleteReceived || !state_.deviceRequest.empty() ||
        FindPendingRpc(state_) != PendingRpc::None) {
        return sendNext(request);
    }
    closeSession(request);
    return ShouldAwaitNextSession(state_);
}

// A device that cannot read a branch by its partial path faults the values
// request; its values are asked for once more, by the names it reported.
bool AcsSession::retryByName() {
    SessionState& s = state_;
    if (s.lastRpcSent != PendingRpc::GetParameterValues || s.readingByName || s.retriedByName) {
        return false;
    }
    s.retriedByName = true;
    s.readingByName = true;
    takeValueNames();
    if (s.valueNames.empty()) return false;
    log("Reading values by full names");
    log("\t" + s.resultMessage);
    s.clearResult();
    return true;
}

// Some devices drop the session instead of answering a values request of a
// partial path (they close the connection, or simply inform again). Asking
// the same again would fail the same way until the run's limit: the next
// session asks by the full names the names reply gave.
void AcsSession::readByNamesAfterDrop() {
    SessionState& s = state_;
    if (s.lastRpcSent != PendingRpc::GetParameterValues || s.valuesReplied || s.readingByName ||
        !s.namesReplied) {
        return;
    }
    s.readingByName = true;
    droppedBranchRead_ = true;
    takeValueNames();
    log("Reading values by full names: the device dropped its session after a branch read");
}

bool AcsSession::sendNext(const HttpRequest& request) {
    ComposeAndSend(state_, logs_, [&](const std::string& envelope) {
        sendResponse(request, 200, "OK", &envelope);
        background_.writeLine();
    });
    return true;
}

void AcsSession::closeSession(const HttpRequest& request) {
    log("Sending ACS Close Session message");
    log("\tSending ACS No Content message");
    sendResponse(request, 204, "No Content", nullptr);
}

bool AcsSession::handleOtherVerb(const HttpRequest& request) {
    log("Receiving Unknown request");
    log("\tReceiving " + std::to_string(HttpVerbNumber(request.method)) + " request");
    log("Sending Unknown Verb message");
    log("\tSending Not Implemented message");
    sendResponse(request, 501, "Not Implemented", nullptr);
    return true;
}

void AcsSession::finish() {
    // A names reply read after the device went still counts against the limit.
    if (background_.finish(state_) && results_.rowCount() > limits_.maxRows) {
        endWithError(rowLimitMessage());
    }
    // Closed before anything is shown, so that a device coming back while the
    // operator reads the result is turned away at once, not left hanging. The
    // last reply (the 204 closing the session) still goes out first.
    loginThrottle_.release(channel_, true);
    channel_.close(RequestChannel::kLastReplyGrace);
    for (const std::string& line : refusalSummary_.due(RefusalSummary::Clock::now(), true))
        log(line);
    logSlowedLogins();
    if (const std::size_t refused = channel_.connectionsRefused(); refused > 0) {
        log("\tRefused " + GroupedNumber(refused) +
            (refused == 1 ? " connection" : " connections") +
            ": more at once than one address or all together may hold");
    }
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
    if (WantsSetValues(state_) && state_.resultMessage.empty()) {
        // Found and changed under one lock: the window may sort the list
        // as soon as its wait dialog is closed.
        results_.edit([&](ResultsTable::Editor& rows) {
            if (const auto row =
                    state_.setName.empty() ? std::nullopt : rows.findRowExact(state_.setName)) {
                rows.setValue(*row, state_.setValue);
            }
            for (const ParameterSetting& setting : state_.setValues) {
                if (const auto row = rows.findRowExact(setting.name)) {
                    rows.setValue(*row, setting.value);
                }
            }
        });
    } else if (!state_.resultMessage.empty()) {
        if (auto observer = waitDialog_.get()) observer->showMessage(state_.resultMessage);
    }
    for (const std::string& note : state_.earlierTransfers) {
        if (auto observer = waitDialog_.get()) observer->showMessage(note);
    }
    if (droppedBranchRead_ && state_.valuesReplied) {
        if (auto observer = waitDialog_.get()) {
            observer->showMessage(
                "The device dropped its session when asked for the values of a branch; they "
                "were read by full names in its next session. Setting \"values by name\" "
                "(ValuesByName) for this device spares that step.");
        }
    }
    if (const auto others = admission_.leftAlone(); !others.empty()) {
        const std::string note =
            std::string(others.size() == 1 ? "Another device" : "Other devices") +
            " informed and " + (others.size() == 1 ? "was" : "were") +
            " left alone: " + LeftAloneText(others) + ".";
        log(note);
        if (auto observer = waitDialog_.get()) observer->showMessage(note);
    }
}

void AcsSession::sendResponse(const HttpRequest& request, int status, const std::string& reason,
                              const std::string* body) {
    HttpReply reply;
    reply.status = status;
    reply.reason = reason;
    reply.headers = {{"Content-Type", kXmlContentType},
                     {"Content-Length", std::to_string(body ? body->size() : 0)}};
    // The InformResponse names the session, for a device that reconnects
    // within it; its later messages are known by it.
    if (!replyCookie_.empty()) {
        reply.headers.emplace_back("Set-Cookie", std::string(DeviceAdmission::kCookieName) + "=" +
                                                     replyCookie_ + "; Path=/");
        replyCookie_.clear();
    }
    if (body) reply.body = *body;
    deliver(request, std::move(reply));
}

// A guesser's refusals, past its first few, wait (and are told once, at the
// end); everyone else is answered at once.
bool AcsSession::refuseLogin(const HttpRequest& request) {
    using std::chrono::milliseconds;
    const auto now = LoginThrottle::Clock::now();
    // A device that keeps failing has a wrong password: waiting longer tells the
    // operator nothing more.
    if (wrongCredentials_ && trustedPeers_.empty() && refusals_.refused(request.remoteAddress)) {
        log("\tAuthentication failed, wrong username or password");
        log("Sending ACS Authentication request");
        deliver(request, authentication_.challenge(now));
        endWithError("Fault: Authorization failed.", ResultKind::Fault);
        return false;
    }
    // A request without credentials is no guess, but a flood of them costs
    // as much: both wait alike past the first few. A stale nonce is neither.
    const milliseconds delay =
        staleNonce_ ? milliseconds{0} : loginThrottle_.failed(request.remoteAddress);
    if (delay == milliseconds{0}) {
        if (wrongCredentials_) log("\tAuthentication failed, wrong username or password");
        log("Sending ACS Authentication request");
        deliver(request, authentication_.challenge(now, staleNonce_));
        return true;
    }
    loginThrottle_.hold(request.id, authentication_.challenge(now), now + delay);
    return true;
}

void AcsSession::logSlowedLogins() {
    for (const LoginThrottle::Slowed& slowed : loginThrottle_.slowed()) {
        const bool one = slowed.refusals == 1;
        log("\t" + GroupedNumber(slowed.refusals) + " more failed login" + (one ? "" : "s") +
            " from " + slowed.address + (one ? " was" : " were") +
            " answered after a growing delay (up to " + std::to_string(slowed.longest.count()) +
            " ms)");
    }
}

void AcsSession::deliver(const HttpRequest& request, HttpReply reply) {
    channel_.reply(request.id, std::move(reply));
}

}  // namespace halyard
