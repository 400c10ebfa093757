#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "results/ResultsTable.h"
#include "session/OperationRunner.h"

namespace halyard::test {

// An OperationRunner whose worker thread plays a script of steps against the
// observer the way the engine does: through a link that Stop clears, ending
// with runFinished() unless stopped.
class FakeRunner : public OperationRunner {
  public:
    using Step = std::function<void(FakeRunner&)>;

    explicit FakeRunner(std::vector<Step> steps = {});
    ~FakeRunner() override;

    void start(const OperationRequest& request, const std::string& deviceName,
               std::shared_ptr<SessionObserver> observer) override;
    void stop() override;
    bool finished() const override { return finished_; }
    RunResult result() const override;
    // What result() gives once the script has run (by default a success).
    void setResult(RunResult result);
    void wait() override;
    // Plays a run refused at start (the run lock held elsewhere): no
    // runStarted, only the steps (a message, the end).
    void refuseStart() { refuseStart_ = true; }
    bool startRefused() const { return refuseStart_; }

    // Calls the observer if the link still holds it; false when cleared.
    bool call(const std::function<void(SessionObserver&)>& what);
    // What the link holds now (nullptr after Stop).
    std::shared_ptr<SessionObserver> observer() const;
    // Blocks the worker until openGate() or stop().
    void waitAtGate();
    void openGate();
    bool stopRequested() const { return stopped_; }

    OperationRequest request() const;
    std::string deviceName() const;
    bool started() const { return started_; }

    // Steps an engine run is made of.
    static Step statusLine(std::string text);
    static Step stage(std::string text);
    static Step closeDialog();
    static Step fitColumns();
    static Step message(std::string text);
    static Step gate();
    static Step appendRows(ResultsTable& table, int count, int batch);

    std::atomic<int> droppedCalls{0};  // calls made after the link was cleared

  private:
    void run();

    std::vector<Step> steps_;
    mutable std::mutex mutex_;
    std::condition_variable gateChanged_;
    bool gateOpen_ = false;
    std::shared_ptr<SessionObserver> observer_;  // the link; cleared by stop()
    OperationRequest request_;
    std::string deviceName_;
    RunResult result_;
    std::thread thread_;
    std::atomic<bool> started_{false};
    bool refuseStart_ = false;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace halyard::test
