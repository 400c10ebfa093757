#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "cwmp/SessionState.h"
#include "session/HttpRequestQueue.h"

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
// queue, one at a time, until the run ends by the session rules, the device's
// GET or an unsupported verb, or Stop (the queue shut down and the link
// cleared). Runs on the calling thread.
class AcsSession {
  public:
    AcsSession(SessionState state, ObserverLink& waitDialog, SessionLogs& logs,
               HttpRequestQueue& queue, ResponseHandler& parser, ResultsTable& results);

    void run();
    const SessionState& state() const;
    // Whether someone presented wrong ACS credentials and nobody ever got in.
    bool credentialsRefused() const;

    // Serves one request as run() would and hands its reply back instead of
    // sending it; *runGoesOn tells whether the run would wait for another.
    // Lets the request handling be driven without sockets (fuzzing).
    HttpReply serveOne(const HttpRequest& request, bool* runGoesOn);

  private:
    // One request; false when the run ends with it. The request's body is
    // used up: it may be parsed where it lies.
    bool handleRequest(HttpRequest& request);
    bool checkBasicAuthorization(const HttpRequest& request);
    void handlePost(HttpRequest& request);
    ReplyKind classify(const std::string& body, const CwmpTags& tags);
    void applyReply(ReplyKind reply, const std::string& body);
    void noteInform(const std::string& body);
    void takeValueNames();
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
    HttpRequestQueue& queue_;
    ResponseHandler& parser_;
    ResultsTable& results_;
    bool authenticated_ = false;  // no credentials configured: every request is served
    // Peers (by address) that presented the credentials during this run; the
    // device's later requests and sessions are not examined again, anyone
    // else's are.
    std::unordered_set<std::string> trustedPeers_;
    HttpReply* captured_ = nullptr;  // set while serveOne() runs
};

}  // namespace halyard
