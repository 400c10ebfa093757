#pragma once

#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "session/SessionObserver.h"

namespace halyard {

// The wait dialog's side of SessionObserver (and the devices heard dialog's).
// Worker calls are moved onto the UI thread: the status line, the close, the
// column fit, each device heard and the end of the run are queued; a message
// box and the credential prompt run there while the worker waits for the
// answer. Once detached (Stop, or the dialog gone) every
// call returns at once, cancelled, so a worker never waits on a UI thread that
// has stopped listening to it.
class WaitObserver : public SessionObserver, public std::enable_shared_from_this<WaitObserver> {
  public:
    // What the calls do on the UI thread.
    struct Target {
        std::function<void(const QString&)> setStatusLine;
        std::function<void(const QString&)> setStage;
        std::function<void()> runStarted;
        std::function<void()> closeWaitDialog;
        std::function<void()> fitResultColumns;
        std::function<void(const QString&)> showMessage;
        // Unset: told through showMessage.
        std::function<void(ConnectionProblem, const QString& address, const QString& message)>
            connectionFailed;
        std::function<std::optional<Credentials>(const QString&)> askCredentials;
        std::function<void()> runFinished;
        std::function<void(const HeardDevice&)> deviceHeard;
    };

    static std::shared_ptr<WaitObserver> create(Target target);

    // UI thread. From now on nothing reaches the target and waiting workers
    // are released.
    void detach();
    bool detached() const;

    void setStatusLine(const std::string& text) override;
    void setStage(const std::string& text) override;
    void runStarted() override;
    void closeWaitDialog() override;
    void showMessage(const std::string& text) override;
    void connectionFailed(ConnectionProblem problem, const std::string& address,
                          const std::string& message) override;
    std::optional<Credentials> askCredentials(const std::string& message) override;
    void fitResultColumns() override;
    void deviceHeard(const HeardDevice& device) override;
    void runFinished() override;

  private:
    explicit WaitObserver(Target target) : target_(std::move(target)) {}

    void post(std::function<void(Target&)> call);
    template <typename Result>
    std::optional<Result> callAndWait(std::function<Result(Target&)> call);

    Target target_;  // touched on the UI thread only
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    bool detached_ = false;
};

}  // namespace halyard
