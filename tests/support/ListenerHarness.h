#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../support/RecordingObserver.h"
#include "../support/TempFolder.h"
#include "cwmp/OperationRequest.h"
#include "cwmp/ResponseHandler.h"
#include "results/ResultsTable.h"
#include "session/AcsSession.h"
#include "session/HttpRequestQueue.h"
#include "session/SessionLogs.h"
#include "session/SessionObserver.h"
#include "session/TlsCertificate.h"

namespace halyard::test {

// Records the bodies handed to the parser and the flags they came with. Like
// the real parser, it turns a SOAP fault into a result message.
class RecordingParser : public ResponseHandler {
  public:
    using ResponseHandler::parseResponse;
    void parseResponse(const std::string& body, SessionState& state) override {
        std::lock_guard lock(mutex_);
        bodies_.push_back(body);
        if (state.faultReceived) state.resultMessage = "Fault: test fault";
    }
    std::vector<std::string> bodies() const {
        std::lock_guard lock(mutex_);
        return bodies_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> bodies_;
};

// A bound loopback queue, the logs in a fresh folder, and AcsSession on its
// own thread.
class ListenerHarness {
  public:
    ListenerHarness();
    // Serving HTTPS with `tls`.
    explicit ListenerHarness(TlsCredentials tls);
    ~ListenerHarness();

    // The device posts here ("http://127.0.0.1:<port>/acs", https:// with TLS).
    std::string url() const;
    void start(const OperationRequest& request, std::string acsUsername = {},
               std::string acsPassword = {});
    // Before start(): Digest instead of Basic, and the address the connection
    // request would have gone to.
    void setAcsDigest(bool digest) { acsDigest_ = digest; }
    void setDeviceAddress(std::string address) { deviceAddress_ = std::move(address); }
    bool waitFinished();
    bool finished() const { return finished_; }
    // Stop as the wait dialog does it.
    void stop();

    std::vector<std::string> operationLogLines() const;
    // The operation log's messages with the time stamps taken off: main lines
    // as the message, detail lines as TAB + message.
    std::vector<std::string> operationLogMessages() const;

    RecordingObserver& observer() { return *observer_; }
    RecordingParser& parser() { return parser_; }
    ResultsTable& results() { return results_; }
    HttpRequestQueue& queue() { return queue_; }
    const SessionState& state() const { return http_->state(); }
    SessionLogs& logs() { return logs_; }

  private:
    TempFolder folder_;
    SessionLogs logs_;
    HttpRequestQueue queue_;
    std::shared_ptr<RecordingObserver> observer_;
    ObserverLink link_;
    RecordingParser parser_;
    ResultsTable results_;
    std::unique_ptr<AcsSession> http_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    bool acsDigest_ = false;
    bool tls_ = false;
    std::string deviceAddress_;
};

}  // namespace halyard::test
