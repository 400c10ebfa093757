#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "session/RunResult.h"
#include "store/HeardDeviceStore.h"

namespace halyard {

struct Credentials {
    std::string username;
    std::string password;
};

// The engine's only way to the operator: the wait dialog's status line and
// close, the result message box, the credential prompt, and the results
// list's column fitting. The GUI implements it with queued or blocking-queued
// calls into the UI thread, halyard-cli on the terminal, tests with a recorder.
// Every call may come from a worker thread and blocks until handled.
class SessionObserver {
  public:
    virtual ~SessionObserver() = default;
    virtual void setStatusLine(const std::string& text) = 0;
    // Where the run stands ("Sending the connection request to ...",
    // "Connection request accepted · waiting for the device at ..."), so a
    // run that hangs shows where it hangs.
    virtual void setStage(const std::string& /*text*/) {}
    // The run really starts: it holds the run lock and its port. Made on the
    // thread that called start, before any worker exists, so a front end may
    // drop the rows of an earlier run here and none of this run's is lost; a
    // run refused at start never makes it.
    virtual void runStarted() {}
    virtual void closeWaitDialog() = 0;
    // A message box titled "Halyard" with the information icon.
    virtual void showMessage(const std::string& text) = 0;
    // A connection request that reached no device, by how it failed and the
    // address it went to. `message` is the "Error: ..." text, shown by
    // default as any other message.
    virtual void connectionFailed(ConnectionProblem /*problem*/, const std::string& /*address*/,
                                  const std::string& message) {
        showMessage(message);
    }
    // The credential prompt; nullopt when the operator cancels.
    virtual std::optional<Credentials> askCredentials(const std::string& message) = 0;
    // A device informed (served or not), as the devices heard record it.
    virtual void deviceHeard(const HeardDevice& /*device*/) {}
    // Fit the results list's columns once a session ended.
    virtual void fitResultColumns() {}
    // The very last call of a run, made without waiting: nothing more will
    // reach the observer, so a front end may now join the run without
    // blocking a worker that waits for it.
    virtual void runFinished() {}
};

// The waitDialog link a worker holds. Stop clears it from any thread; a worker
// that finds it cleared touches the operator no more. A worker keeps the
// observer alive for the length of one call only, so clearing never races
// with a call that has already begun.
class ObserverLink {
  public:
    ObserverLink() = default;
    explicit ObserverLink(std::shared_ptr<SessionObserver> observer)
        : observer_(std::move(observer)) {}

    std::shared_ptr<SessionObserver> get() const {
        std::lock_guard lock(mutex_);
        return observer_;
    }
    bool isSet() const { return get() != nullptr; }
    void set(std::shared_ptr<SessionObserver> observer) {
        std::lock_guard lock(mutex_);
        observer_ = std::move(observer);
    }
    void clear() {
        std::shared_ptr<SessionObserver> gone;
        std::lock_guard lock(mutex_);
        gone.swap(observer_);
    }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<SessionObserver> observer_;
};

}  // namespace halyard
