/*
 * Moves the session worker's observer calls onto the Qt UI thread. Notifications go through post,
 * which queues a lambda on the application object and drops it if the observer has been detached
 * by the time it runs. Message boxes and the credential prompt go through callAndWait, which
 * queues the same way but blocks the worker on the condition variable until the UI thread stores
 * an answer or detach releases it. Each queued lambda holds a shared_ptr to the observer, so the
 * observer lives until the lambda has run. callAndWait and runStarted, when called on the UI
 * thread itself, reach the target directly instead of queuing.
 */
#include "gui/operations/WaitObserver.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace halyard {

namespace {

// With no QCoreApplication there is no UI thread to be on, so the answer is false.
bool OnUiThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

// The observer is only ever handed out as a shared_ptr, since post and callAndWait call
// shared_from_this, which needs an owning shared_ptr to exist.
std::shared_ptr<WaitObserver> WaitObserver::create(Target target) {
    return std::shared_ptr<WaitObserver>(new WaitObserver(std::move(target)));
}

void WaitObserver::detach() {
    {
        std::lock_guard lock(mutex_);
        // The flag is set under the same mutex that a waiting worker's predicate reads it under,
        // so the notify below cannot be missed.
        detached_ = true;
    }
    answered_.notify_all();
}

bool WaitObserver::detached() const {
    std::lock_guard lock(mutex_);
    return detached_;
}

void WaitObserver::post(std::function<void(Target&)> call) {
    auto* app = QCoreApplication::instance();
    // Without an application there is no event loop to run the call, and once detached nothing may
    // reach the target, so the call is dropped.
    if (!app || detached()) return;
    auto self = shared_from_this();
    QMetaObject::invokeMethod(
        app,
        [self, call = std::move(call)] {
            // This is checked again on the UI thread, so a detach between queuing and running
            // cancels the call.
            if (!self->detached()) call(self->target_);
        },
        Qt::QueuedConnection);
}

template <typename Result>
std::optional<Result> WaitObserver::callAndWait(std::function<Result(Target&)> call) {
    auto* app = QCoreApplication::instance();
    if (!app || detached()) return std::nullopt;
    // On the UI thread the call runs at once, because queuing and then waiting here would block
    // the very loop that must run it.
    if (OnUiThread()) return call(target_);

    struct Slot {
        bool done = false;
        std::optional<Result> value;
    };
    // The slot is shared with the lambda, so it outlives this frame if the worker leaves on detach
    // before the UI thread gets to the call.
    auto slot = std::make_shared<Slot>();
    auto self = shared_from_this();
    QMetaObject::invokeMethod(
        app,
        [self, slot, call = std::move(call)] {
            std::optional<Result> value;
            if (!self->detached()) value = call(self->target_);
            {
                // done is written under the observer's mutex, the one the waiting predicate reads
                // it under.
                std::lock_guard lock(self->mutex_);
                slot->done = true;
                slot->value = std::move(value);
            }
            self->answered_.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(mutex_);
    answered_.wait(lock, [&] { return slot->done || detached_; });
    // If woken by detach before the answer arrived, the result is nullopt, even if the queued call
    // still runs later.
    if (!slot->done) return std::nullopt;
    return slot->value;
}

// Made by start() on the UI thread, before any worker: handled at once, so
// the rows are dropped before this run can add one.
void WaitObserver::runStarted() {
    if (detached()) return;
    if (OnUiThread()) {
        if (target_.runStarted) target_.runStarted();
        return;
    }
    post([](Target& t) {
        if (t.runStarted) t.runStarted();
    });
}

void WaitObserver::setStatusLine(const std::string& text) {
    post([text = QString::fromStdString(text)](Target& t) {
        if (t.setStatusLine) t.setStatusLine(text);
    });
}

void WaitObserver::setStage(const std::string& text) {
    post([text = QString::fromStdString(text)](Target& t) {
        if (t.setStage) t.setStage(text);
    });
}

void WaitObserver::closeWaitDialog() {
    post([](Target& t) {
        if (t.closeWaitDialog) t.closeWaitDialog();
    });
}

void WaitObserver::fitResultColumns() {
    post([](Target& t) {
        if (t.fitResultColumns) t.fitResultColumns();
    });
}

void WaitObserver::deviceHeard(const HeardDevice& device) {
    post([device](Target& t) {
        if (t.deviceHeard) t.deviceHeard(device);
    });
}

void WaitObserver::runFinished() {
    post([](Target& t) {
        if (t.runFinished) t.runFinished();
    });
}

void WaitObserver::showMessage(const std::string& text) {
    // This waits until the box has been handled, so the worker does not go on before the operator
    // has seen it; the bool only gives callAndWait a value to carry.
    callAndWait<bool>([text = QString::fromStdString(text)](Target& t) {
        if (t.showMessage) t.showMessage(text);
        return true;
    });
}

void WaitObserver::connectionFailed(ConnectionProblem problem, const std::string& address,
                                    const std::string& message) {
    callAndWait<bool>([problem, address = QString::fromStdString(address),
                       message = QString::fromStdString(message)](Target& t) {
        if (t.connectionFailed) {
            t.connectionFailed(problem, address, message);
        } else if (t.showMessage) {
            t.showMessage(message);
        }
        return true;
    });
}

std::optional<Credentials> WaitObserver::askCredentials(const std::string& message) {
    auto answer = callAndWait<std::optional<Credentials>>(
        [message = QString::fromStdString(message)](Target& t) -> std::optional<Credentials> {
            if (!t.askCredentials) return std::nullopt;
            return t.askCredentials(message);
        });
    // Both a cancelled wait (outer empty) and a missing or declined prompt (inner empty) come back
    // as nullopt.
    return answer ? *answer : std::nullopt;
}

}  // namespace halyard
