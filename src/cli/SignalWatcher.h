#pragma once

#include <pthread.h>

#include <atomic>
#include <thread>

namespace halyard::cli {

class Interrupt;

// Turns SIGINT and SIGTERM into Interrupt::raiseIfClaimed on a thread of its
// own (sigwait), so no work happens inside a signal handler. With no claim
// held the program ends with 128 + the signal number, as the default action
// would. Construct it before any other thread starts: the signals are blocked
// in the constructing thread and so in every thread started after it.
class SignalWatcher {
  public:
    explicit SignalWatcher(Interrupt& interrupt);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

  private:
    void watch();

    Interrupt& interrupt_;
    sigset_t signals_{};
    std::atomic<bool> quitting_{false};
    std::thread thread_;
};

}  // namespace halyard::cli
