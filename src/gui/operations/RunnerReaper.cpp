/*
 * Keeps each stopped runner alive on a helper thread until its wait() returns, then joins those
 * threads later. One process-wide instance holds the entries under a mutex. retire() sweeps out
 * the finished entries each time it adds one, and joinAll(), which the destructor also runs at
 * program exit, joins whatever is left.
 */
#include "gui/operations/RunnerReaper.h"

#include <algorithm>

namespace halyard {

RunnerReaper& RunnerReaper::instance() {
    static RunnerReaper reaper;
    return reaper;
}

RunnerReaper::~RunnerReaper() { joinAll(); }

void RunnerReaper::retire(std::shared_ptr<OperationRunner> runner) {
    if (!runner) return;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([runner = std::move(runner), done]() mutable {
        // The runner is released on this thread, where it is destroyed if this was its last
        // reference, and only after that is done raised. So the joins in joinFinishedLocked return
        // almost at once.
        runner->wait();
        runner.reset();
        done->store(true);
    });
    std::lock_guard lock(mutex_);
    joinFinishedLocked();
    entries_.push_back({std::move(thread), std::move(done)});
}

std::size_t RunnerReaper::pending() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const Entry& e) { return !e.done->load(); }));
}

void RunnerReaper::joinFinishedLocked() {
    auto finished = std::stable_partition(entries_.begin(), entries_.end(),
                                          [](const Entry& e) { return !e.done->load(); });
    for (auto it = finished; it != entries_.end(); ++it) it->thread.join();
    entries_.erase(finished, entries_.end());
}

void RunnerReaper::joinAll() {
    std::vector<Entry> entries;
    {
        std::lock_guard lock(mutex_);
        entries.swap(entries_);
    }
    // The list is swapped out under the lock and joined outside it, so a retire() from another
    // thread is not held up by these joins.
    for (auto& entry : entries) entry.thread.join();
}

}  // namespace halyard
