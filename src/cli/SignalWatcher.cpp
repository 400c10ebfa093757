/*
 * Blocks SIGINT and SIGTERM, then waits for them on a thread of its own and hands each one to the
 * Interrupt, ending the process when nothing claims it.
 */
#include "cli/SignalWatcher.h"

#include <unistd.h>
#include <csignal>

#include "cli/Interrupt.h"

namespace halyard::cli {

SignalWatcher::SignalWatcher(Interrupt& interrupt) : interrupt_(interrupt) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    thread_ = std::thread(&SignalWatcher::watch, this);
}

SignalWatcher::~SignalWatcher() {
    quitting_ = true;
    // quitting_ is set before the signal is sent, so this SIGTERM only wakes sigwait and watch
    // returns instead of raising or exiting.
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
}

void SignalWatcher::watch() {
    for (;;) {
        int received = 0;
        if (sigwait(&signals_, &received) != 0) continue;
        if (quitting_) return;
        if (!interrupt_.raiseIfClaimed()) _exit(128 + received);
    }
}

}  // namespace halyard::cli
