#include "FakeRunner.h"

#include <chrono>

namespace halyard::test {

// Default result is a completed success, which result() gives unless setResult() replaces it.
FakeRunner::FakeRunner(std::vector<Step> steps) : steps_(std::move(steps)) {
    result_.outcome = RunOutcome::Completed;
    result_.kind = RunKind::Success;
}

RunResult FakeRunner::result() const {
    std::lock_guard lock(mutex_);
    // Until the worker ends, an empty RunResult; after a stop, a Stopped result whatever
    // setResult() gave.
    if (!finished_) return RunResult{};
    if (stopped_) {
        RunResult stopped;
        stopped.outcome = RunOutcome::Stopped;
        stopped.kind = RunKind::Stopped;
        return stopped;
    }
    return result_;
}

void FakeRunner::setResult(RunResult result) {
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
}

// stop() comes first so a worker blocked at a gate wakes and ends; wait() then joins it before the
// members go.
FakeRunner::~FakeRunner() {
    stop();
    wait();
}

void FakeRunner::start(const OperationRequest& request, const std::string& deviceName,
                       std::shared_ptr<SessionObserver> observer) {
    {
        std::lock_guard lock(mutex_);
        request_ = request;
        deviceName_ = deviceName;
        observer_ = std::move(observer);
    }
    started_ = true;
    // Like the engine: a run that is not refused at start says so first.
    if (!refuseStart_) {
        if (auto link = this->observer()) link->runStarted();
    }
    thread_ = std::thread([this] { run(); });
}

void FakeRunner::stop() {
    std::shared_ptr<SessionObserver> gone;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        // The observer is swapped out under the lock and released when gone leaves scope, after
        // the lock is dropped.
        gone.swap(observer_);
    }
    gateChanged_.notify_all();
}

void FakeRunner::wait() {
    // The join is skipped when wait() runs on the worker itself, which cannot join its own thread.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool FakeRunner::call(const std::function<void(SessionObserver&)>& what) {
    std::shared_ptr<SessionObserver> observer;
    {
        std::lock_guard lock(mutex_);
        // The copy keeps the observer alive for the whole of what(), even if stop() clears the
        // link meanwhile.
        observer = observer_;
    }
    if (!observer) {
        ++droppedCalls;
        return false;
    }
    what(*observer);
    return true;
}

std::shared_ptr<SessionObserver> FakeRunner::observer() const {
    std::lock_guard lock(mutex_);
    return observer_;
}

void FakeRunner::waitAtGate() {
    std::unique_lock lock(mutex_);
    // A stop also releases the wait, so a stopped script never stays blocked at a gate.
    gateChanged_.wait(lock, [this] { return gateOpen_ || stopped_; });
}

void FakeRunner::openGate() {
    {
        std::lock_guard lock(mutex_);
        gateOpen_ = true;
    }
    gateChanged_.notify_all();
}

OperationRequest FakeRunner::request() const {
    std::lock_guard lock(mutex_);
    return request_;
}

std::string FakeRunner::deviceName() const {
    std::lock_guard lock(mutex_);
    return deviceName_;
}

void FakeRunner::run() {
    for (auto& step : steps_) {
        // Stop is checked only between steps; a step already running goes to its end.
        if (stopped_) break;
        step(*this);
    }
    // After a stop the link is empty, so this runFinished is dropped and counted.
    call([](SessionObserver& o) { o.runFinished(); });
    finished_ = true;
}

FakeRunner::Step FakeRunner::statusLine(std::string text) {
    return [text](FakeRunner& r) { r.call([&](SessionObserver& o) { o.setStatusLine(text); }); };
}

FakeRunner::Step FakeRunner::stage(std::string text) {
    return [text](FakeRunner& r) { r.call([&](SessionObserver& o) { o.setStage(text); }); };
}

FakeRunner::Step FakeRunner::closeDialog() {
    return [](FakeRunner& r) { r.call([](SessionObserver& o) { o.closeWaitDialog(); }); };
}

FakeRunner::Step FakeRunner::fitColumns() {
    return [](FakeRunner& r) { r.call([](SessionObserver& o) { o.fitResultColumns(); }); };
}

FakeRunner::Step FakeRunner::message(std::string text) {
    return [text](FakeRunner& r) { r.call([&](SessionObserver& o) { o.showMessage(text); }); };
}

FakeRunner::Step FakeRunner::gate() {
    return [](FakeRunner& r) { r.waitAtGate(); };
}

FakeRunner::Step FakeRunner::appendRows(ResultsTable& table, int count, int batch) {
    // The table is held by reference and must outlive the run. Rows 0, 3, 6, ... are made
    // writable; with batch 4 the pause follows rows 3, 7, 11. batch is a divisor, so it must not
    // be zero.
    return [&table, count, batch](FakeRunner& r) {
        for (int i = 0; i < count && !r.stopRequested(); ++i) {
            const auto index = table.appendRow("InternetGatewayDevice.Test.Row" + std::to_string(i),
                                               "value " + std::to_string(i));
            if (i % 3 == 0) table.setWritable(index);
            // The parser writes whole replies at once; pause between them.
            if ((i + 1) % batch == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
}

}  // namespace halyard::test
