#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "cwmp/SessionState.h"
#include "session/BackgroundParse.h"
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

// The ACS listener worker: serves the device's requests from an already bound
// channel, one at a time, until the run ends by the session rules, the device's
// GET or an unsupported verb, or Stop (the queue shut down and the link
// cleared). Runs on the calling thread.
class AcsSession {
  public:
    AcsSession(SessionState state, ObserverLink& waitDialog, SessionLogs& logs,
               RequestChannel& channel, ResponseHandler& parser, ResultsTable& results,
               RunLimits limits = {});

    void run();
    const SessionState& state() const;
    // Whether someone presented wrong ACS credentials and nobody ever got in.
    bool credentialsRefused() const;
    // Set when the device broke off a message and the run went on waiting:
    // what to tell if no answer came after it.
    const std::string& cutBodyNote() const;

  private:
    // One request; false when the run ends with it. The request's body is
    // used up: it may be parsed where it lies.
    bool handleRequest(HttpRequest& request);
    bool checkBasicAuthorization(const HttpRequest& request);
    void handlePost(HttpRequest& request);
    ReplyKind classify(const std::string& body, const CwmpTags& tags);
    void applyReply(ReplyKind reply, const std::string& body);
    void noteInform(const std::string& body);
    void noteDataModelRoot(const std::string& body);
    void takeValueNames();
    // True when the rows passed the limit; the run is then ended with `request`.
    bool rowsPastLimit(const HttpRequest& request);
    std::string rowLimitMessage() const;
    bool handleRefusedBody(const HttpRequest& request);
    void refuseLogin(const HttpRequest& request);
    void logSlowedLogins();
    std::string limitPassedBy(const HttpRequest& request);
    bool stopAtLimit(const HttpRequest& request, const std::string& message);
    // The run gives up: logged, and the message the operator is shown.
    void endWithError(const std::string& message);
    bool decideAfterPost(const HttpRequest& request);
    bool retryByName();
    bool sendNext(const HttpRequest& request);
    void closeSession(const HttpRequest& request);
    bool handleOtherVerb(const HttpRequest& request);
    void finish();

    void sendResponse(const HttpRequest& request, int status, const std::string& reason,
                      const std::string* body);
    void sendAuthenticationChallenge(const HttpRequest& request);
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
    std::string cutBodyNote_;
    RunLimits limits_;
    LoginThrottle loginThrottle_;
    RefusalSummary refusals_;
    bool wrongCredentials_ = false;  // set by checkBasicAuthorization
    std::size_t postsServed_ = 0;
    std::uint64_t bodyBytesServed_ = 0;
    // Last, so that a reply still being read is waited for before the rest
    // of the session goes.
    BackgroundParse background_;
};

}  // namespace halyard
