#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cwmp/DataModelRoot.h"
#include "session/OperationEnvironment.h"
#include "session/OperationRunner.h"
#include "session/RunLimits.h"
#include "session/RunResult.h"
#include "store/DeviceProfile.h"

namespace halyard {

class HttpRequestQueue;
class ConnectionRequester;

struct OperationRunOptions {
    // Wait for the device's own next session instead of sending a connection
    // request (devices that cannot be reached from here, such as behind NAT).
    bool listenOnly = false;
    // Listen on 127.0.0.1 only instead of every address (tests, demos).
    bool loopbackOnly = false;
    // Read values by full names for this run, whatever the device setting.
    bool valuesByName = false;
    // Take a stored ACS port of 0 as any free port, which boundPort() then
    // tells (tests: a port found free beforehand may be taken by the time it
    // is bound). An operator never means 0, so it is otherwise refused.
    bool acceptPortZero = false;
    // How much the device may send in this run (tests use small ones).
    RunLimits limits{};
    // The data model for this run, whatever the device setting: Unknown
    // follows the device's Inform. nullopt: the device setting decides.
    std::optional<DataModelRoot> dataModel = std::nullopt;
    // Listen-only with no identity pinned: serve whichever device informs
    // first, and pin nothing.
    bool anyDevice = false;
    // Only listen: answer and record every device that informs, act on none,
    // until stopped. Implies listenOnly.
    bool hearOnly = false;
};

// One operation for one stored device: takes the logs for this run (one run
// at a time per user) and empties them, reads the device's settings and binds
// the ACS port on the caller's thread, before anything is sent to the device,
// then runs the connection request and the listener on a worker thread of its
// own.
class OperationRun : public OperationRunner {
  public:
    explicit OperationRun(OperationEnvironment environment, OperationRunOptions options = {});
    ~OperationRun() override;  // stops and joins

    void start(const OperationRequest& request, const std::string& deviceName,
               std::shared_ptr<SessionObserver> observer) override;
    void stop() override;
    // Stop for want of an answer: the logs say so instead of naming the user.
    void stopForTimeout(unsigned seconds);
    bool finished() const override;
    void wait() override;

    // The port the ACS listens on (or listened on), once start() has bound
    // it; 0 before, and when it could not be bound.
    std::uint16_t boundPort() const;
    // How the run ended; outcome Running until then.
    RunResult result() const override;
    RunOutcome outcome() const { return result().outcome; }
    // The connection request URL the device reported in its last Inform.
    std::string reportedConnectionRequestUrl() const;
    // Set by start() when the logs cannot be written in this run: said once,
    // as the run's first message.
    const std::string& logsNote() const { return logsNote_; }

  private:
    enum class Phase { Idle, Connecting, InSession, Done };

    void work(OperationRequest request, DeviceProfile profile,
              std::shared_ptr<SessionObserver> observer);
    bool bindListener(const DeviceProfile& profile, std::string* error);
    bool connect(const OperationRequest& request, const DeviceProfile& profile);
    RunResult listen(const OperationRequest& request, const DeviceProfile& profile);
    void stopWith(const std::string& sessionLine, const std::string& connectionLine,
                  unsigned timeoutSeconds);  // 0: the operator's Stop
    void failStart(const std::string& error);
    void showStage(const std::string& text);
    std::string acsAddress(const DeviceProfile& profile) const;
    void settle(RunResult result);
    void finish(const std::shared_ptr<SessionObserver>& observer);
    void tellUnwrittenLines(const std::shared_ptr<SessionObserver>& observer);
    void watchTimeLimit(unsigned seconds);

    OperationEnvironment env_;
    OperationRunOptions options_;
    ObserverLink waitDialog_;
    std::atomic<Phase> phase_{Phase::Idle};
    std::atomic<bool> stopped_{false};  // written under mutex_
    std::atomic<bool> finished_{false};
    bool credentialsRefused_ = false;  // the worker's own
    std::unique_ptr<HttpRequestQueue> queue_;
    std::uint16_t boundPort_ = 0;            // set by start(), before the worker
    std::optional<std::string> startError_;  // set by start(), before the worker
    std::string logsNote_;                   // set by start(), before the worker
    bool holdsLogs_ = false;                 // set by start(), before the worker
    std::string cutBodyNote_;                // set by the worker
    std::string wrongSchemeNote_;            // set by the worker
    bool servedDevice_ = false;              // set by the worker
    bool requestAccepted_ = false;           // set by the worker
    ConnectionProblem connectionProblem_ = ConnectionProblem::None;  // set by the worker
    std::string connectionAddress_;                                  // set by the worker
    std::string listenUrl_;
    std::string publicAddressUrl_;
    std::string deviceName_;

    mutable std::mutex mutex_;  // guards connection_, connectionError_, stop and result
    ConnectionRequester* connection_ = nullptr;
    std::string connectionError_;
    bool stoppedForTimeout_ = false;
    unsigned timeLimitSeconds_ = 0;
    std::condition_variable ended_;  // the run has finished; with mutex_
    RunResult result_;
    std::string reportedUrl_;
    std::vector<LeftAloneDevice> leftAlone_;  // set by the worker, read when it settles
    std::string expectedDevice_;              // its pinned identity, or its quoted name
    std::thread worker_;
    std::thread watchdog_;  // the device's session time limit, when it has one
};

}  // namespace halyard
