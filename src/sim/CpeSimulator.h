#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sim/DataModel.h"
#include "sim/SessionTypes.h"
#include "sim/SimOptions.h"

namespace halyard {

class AcsConnection;
class ConnectionRequestServer;

// The simulated gateway: a connection-request server and one session thread
// that runs CWMP sessions against the ACS, one at a time. A connection
// request that arrives while a session is running (or about to run) is
// answered 503, as TR-069 lets a busy device do. A session that fails on the
// way to the ACS is tried again after TR-069's back-off wait.
class CpeSimulator {
  public:
    explicit CpeSimulator(SimOptions options);
    ~CpeSimulator();
    CpeSimulator(const CpeSimulator&) = delete;
    CpeSimulator& operator=(const CpeSimulator&) = delete;

    // Loads the model, starts listening and the session thread.
    bool start(std::string* error);
    void stop();

    std::uint16_t connectionRequestPort() const;
    std::string connectionRequestUrl() const;
    // Points the sessions that open from now on at another ACS; any thread.
    // Tests whose ACS binds a port of the system's choosing learn it only
    // once the simulator runs.
    void setAcsUrl(const std::string& url);
    const std::string& listenAddress() const { return options_.listenAddress; }

    // Asks for a session with this event; false while one is running or due.
    bool requestSession(const std::string& eventCode);
    // Requests a session with these events and waits until it has ended.
    bool runOneSession(const std::vector<InformEvent>& events, std::chrono::milliseconds timeout,
                       std::string* error);

    std::size_t sessionsFinished() const;
    // Waits until no session runs and none is due; a retry or a held-back
    // TransferComplete scheduled for later does not count as due.
    bool waitIdle(std::chrono::milliseconds timeout) const;
    bool waitForSessions(std::size_t count, std::chrono::milliseconds timeout) const;
    std::string lastSessionError() const;
    // The events of the Inform that opened the last session.
    std::vector<InformEvent> lastSessionEvents() const;

    std::optional<std::string> parameterValue(const std::string& name) const;
    // The model itself; use it only while no session runs.
    DataModel& model() { return model_; }
    std::string lastDownload() const;
    // The RPCs the ACS asked of this gateway so far, by method, in order.
    std::vector<std::string> rpcsAsked() const;

  private:
    using Clock = std::chrono::steady_clock;

    // A finished transfer whose TransferComplete waits for a later session.
    struct HeldTransfer {
        Clock::time_point due;
        TransferResult result;
    };
    // A session a ScheduleInform asked for, with its CommandKey.
    struct ScheduledInform {
        Clock::time_point due;
        std::string commandKey;
    };

    void workerLoop();
    void runSession();
    // `retryable` tells whether a failure was one the device retries: no
    // answer from the ACS, or an HTTP status other than 200, 204 and 401.
    bool converse(AcsConnection& connection, const std::vector<InformEvent>& events,
                  const std::vector<TransferResult>& transfers, unsigned retryCount,
                  AfterSession& after, std::size_t* transfersAcknowledged, std::string* error,
                  bool* retryable);
    void performAfterSession(const AfterSession& after, Clock::time_point sessionEnded);
    // Schedules the retry when `retry`; returns the line that tells of it, if any.
    std::string finishSession(bool ok, bool retry, const std::vector<InformEvent>& sent,
                              std::size_t acknowledged, const std::string& error);
    void reportTransferLocked(const TransferResult& result);
    bool releaseDueTransfersLocked(Clock::time_point now);
    bool releaseDueInformsLocked(Clock::time_point now);
    void addEventLocked(const std::string& code, const std::string& commandKey = {});
    bool waitOrStop(std::chrono::milliseconds delay);
    void prepareModel();
    void adoptConnectionRequestCredentials();
    void log(const std::string& line) const;
    std::string nextMessageId();

    SimOptions options_;
    std::unique_ptr<ConnectionRequestServer> server_;
    std::thread worker_;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;  // guards the session bookkeeping below
    mutable std::condition_variable changed_;
    std::string acsUrl_;
    bool sessionWanted_ = false;
    bool sessionRunning_ = false;
    std::vector<InformEvent> pendingEvents_;
    std::vector<TransferResult> pendingTransfers_;
    std::vector<HeldTransfer> heldTransfers_;
    std::vector<ScheduledInform> scheduledInforms_;
    std::vector<InformEvent> lastEvents_;
    std::vector<std::string> rpcsAsked_;  // with mutex_
    bool droppedSession_ = false;         // the worker's own
    std::optional<Clock::time_point> retryAt_;
    unsigned retries_ = 0;  // failed attempts since the last session that succeeded
    std::mt19937 random_{std::random_device{}()};
    std::size_t sessionsFinished_ = 0;
    std::string lastError_;
    std::string lastDownload_;
    unsigned messageCounter_ = 0;

    mutable std::mutex modelMutex_;  // guards the model during a session
    DataModel model_;
    DataModel initialModel_;
};

}  // namespace halyard
