#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "session/OperationEnvironment.h"
#include "session/OperationRunner.h"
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
};

enum class RunOutcome {
    Running,
    Completed,         // the listener run ended by the session rules
    Stopped,           // Stop
    ConnectionFailed,  // the connection request failed
    ListenFailed,      // the ACS port could not be bound, or the request cannot be sent
};

// One operation for one stored device: empties both logs, reads the device's
// settings, binds the ACS port before anything is sent to the device, runs
// the connection request and then the listener on a worker thread of its own.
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

    RunOutcome outcome() const;
    // The listener's result message ("Fault: ...", "Success: ...") or, for a
    // failed start or connection request, the "Error: ..." text shown.
    std::string resultMessage() const;
    // Whether a completed run ended with what was asked still undone and
    // nothing said about it: a stray GET or an unknown verb on the ACS port
    // ends the session as the rules say, before the device did its part.
    bool workLeft() const;
    // Whether the device kept presenting wrong ACS credentials and never got
    // in: a run stopped for want of an answer then failed on them.
    bool credentialsRefused() const;
    // The connection request URL the device reported in its last Inform.
    std::string reportedConnectionRequestUrl() const;

  private:
    enum class Phase { Idle, Connecting, InSession, Done };

    void work(OperationRequest request, DeviceProfile profile,
              std::shared_ptr<SessionObserver> observer);
    bool bindListener(const DeviceProfile& profile, std::string* error);
    bool connect(const OperationRequest& request, const DeviceProfile& profile);
    // Returns the listener's result message.
    std::string listen(const OperationRequest& request, const DeviceProfile& profile);
    void stopWith(const std::string& sessionLine, const std::string& connectionLine);
    void failStart(const std::string& error);
    void settle(RunOutcome outcome, const std::string& message);
    void finish(const std::shared_ptr<SessionObserver>& observer);

    OperationEnvironment env_;
    OperationRunOptions options_;
    ObserverLink waitDialog_;
    std::atomic<Phase> phase_{Phase::Idle};
    std::atomic<bool> stopped_{false};  // written under mutex_
    std::atomic<bool> finished_{false};
    std::atomic<bool> workLeft_{false};
    std::atomic<bool> credentialsRefused_{false};
    std::unique_ptr<HttpRequestQueue> queue_;
    std::string publicAddressUrl_;
    std::string deviceName_;

    mutable std::mutex mutex_;  // guards connection_, connectionError_, outcome_, resultMessage_
    ConnectionRequester* connection_ = nullptr;
    std::string connectionError_;
    RunOutcome outcome_ = RunOutcome::Running;
    std::string resultMessage_;
    std::string reportedUrl_;
    std::thread worker_;
};

// "http://*:" + ACSPort + ACSPath + "/".
std::string ListenUrl(const DeviceProfile& profile);

}  // namespace halyard
