#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "session/OperationRunner.h"

namespace halyard {

// Joins stopped runs off the UI thread: after Stop a worker may still be
// finishing (closing its listener, aborting a request), and the window must
// not wait for it. joinAll() at program end waits for what is left.
class RunnerReaper {
  public:
    static RunnerReaper& instance();
    ~RunnerReaper();

    void retire(std::shared_ptr<OperationRunner> runner);
    // How many retired runs are still being joined.
    std::size_t pending() const;
    void joinAll();

  private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void joinFinishedLocked();

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace halyard
