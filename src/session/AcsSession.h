#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "cwmp/InformFields.h"
#include "cwmp/SessionState.h"
#include "session/AcsAuthentication.h"
#include "session/BackgroundParse.h"
#include "session/DeviceAdmission.h"
#include "session/LoginThrottle.h"
#include "session/RefusalSummary.h"
#include "session/RequestChannel.h"
#include "session/RunLimits.h"

namespace halyard {

class ObserverLink;
struct CwmpTags;
class ResponseHandler;
class ResultsTable;
class SessionLogs;

// The number the platform's verb enumeration gives an HTTP method: the
// operation log names unsupported verbs by it. Unknown methods give 1.
int HttpVerbNumber(std::string_view method);

// Every Inform the session sees, served or not, with its sender's address.
using InformSeen = std::function<void(const InformDetails& inform, const std::string& address,
                                      DeviceAdmission::Verdict verdict)>;

// The ACS listener worker: serves the device's requests from an already bound
// channel, one at a time, until the run ends by the session rules, a limit, or
// Stop (the queue shut down and the link cleared); a GET or another verb is
// answered and changes nothing. Only the device the admission rules name gets the operation's
// RPCs; any other is answered and left alone. Runs on the calling thread.
class AcsSession {
  public:
    AcsSession(SessionState state, ObserverLink& waitDialog, SessionLogs& logs,
               RequestChannel& channel, ResponseHandler& parser, ResultsTable& results,
               RunLimits limits = {}, AdmissionRules admission = {});

    // Called on this thread for every Inform, before it is answered.
    void setInformSeen(InformSeen seen) { informSeen_ = std::move(seen); }

    void run();
    const SessionState& state() const;
    // Whether someone presented wrong ACS credentials and nobody ever got in.
    bool credentialsRefused() const;
    // Set when the device broke off a message and the run went on waiting:
    // what to tell if no answer came after it.
    const std::string& cutBodyNote() const;
    // What a plain HTTP request to the HTTPS port made the operator be told.
    const std::string& wrongSchemeNote() const;
    // Whether any device's messages were served.
    bool servedAnyone() const;
    const DeviceAdmission& admission() const { return admission_; }

  private:
    // One request; false when the run ends with it. The request's body is
    // used up: it may be parsed where it lies.
    bool handleRequest(HttpRequest& request);
    bool checkAuthorization(const HttpRequest& request);
    bool handleConnectionNotice(const HttpRequest& request);
    void tellPlainHttpOnTls(const std::string& address);
    // The earliest time the run must wake without a request: a held refusal, or the
    // device's time to come back after refused credentials.
    std::optional<LoginThrottle::Clock::time_point> nextWake() const;
    // Trims the body at its first zero byte and reads its tags.
    static CwmpTags readTags(HttpRequest& request);
    DeviceAdmission::Verdict admit(const HttpRequest& request, const CwmpTags& tags);
    void answerUnserved(const HttpRequest& request, const CwmpTags& tags,
                        DeviceAdmission::Verdict verdict);
    void handlePost(HttpRequest& request, const CwmpTags& tags);
    ReplyKind classify(const std::string& body, const CwmpTags& tags);
    void applyReply(ReplyKind reply, const std::string& body);
    void noteInform();
    void noteDataModelRoot();
    void takeValueNames();
    // True when the rows passed the limit; the run is then ended with `request`.
    bool rowsPastLimit(const HttpRequest& request);
    std::string rowLimitMessage() const;
    bool handleRefusedBody(const HttpRequest& request);
    // False when the refusal ends the run.
    bool refuseLogin(const HttpRequest& request);
    void logSlowedLogins();
    std::string limitPassedBy(const HttpRequest& request);
    bool stopAtLimit(const HttpRequest& request, const std::string& message);
    // The run gives up: logged, and the message the operator is shown.
    void endWithError(const std::string& message, ResultKind kind = ResultKind::Error);
    bool decideAfterPost(const HttpRequest& request);
    bool retryByName();
    void readByNamesAfterDrop();
    bool sendNext(const HttpRequest& request);
    void closeSession(const HttpRequest& request);
    bool handleOtherVerb(const HttpRequest& request);
    void finish();

    void sendResponse(const HttpRequest& request, int status, const std::string& reason,
                      const std::string* body);
    void deliver(const HttpRequest& request, HttpReply reply);
    void log(std::string_view message);

    SessionState state_;
    ObserverLink& waitDialog_;
    SessionLogs& logs_;
    RequestChannel& channel_;
    ResponseHandler& parser_;
    ResultsTable& results_;
    bool authenticated_ = false;  // no credentials configured: every request is served
    // Peers (by address) that presented the credentials during this run; the
    // device's later requests and sessions are not examined again, anyone
    // else's are.
    std::unordered_set<std::string> trustedPeers_;
    // Addresses whose POSTs were served: the device, as far as the run knows.
    std::unordered_set<std::string> devicePeers_;
    std::unordered_set<std::string> wrongSchemeTold_;  // addresses told of the other scheme
    std::string cutBodyNote_;
    std::string wrongSchemeNote_;
    RunLimits limits_;
    LoginThrottle loginThrottle_;
    AcsAuthentication authentication_;
    RefusalWatch refusals_;
    RefusalSummary refusalSummary_;  // refused bodies, summed up per address in the log
    bool wrongCredentials_ = false;  // set by checkAuthorization
    bool staleNonce_ = false;        // likewise: challenge again, marked stale
    std::size_t postsServed_ = 0;
    std::uint64_t bodyBytesServed_ = 0;
    DeviceAdmission admission_;
    InformSeen informSeen_;
    InformDetails lastInform_;        // the Inform being answered
    std::string replyCookie_;         // set on the next reply: it answers an Inform
    bool droppedBranchRead_ = false;  // values read by names after the device dropped a session
    // Last, so that a reply still being read is waited for before the rest
    // of the session goes.
    BackgroundParse background_;
};

}  // namespace halyard
