/*
 * Each member takes the one mutex before touching the flag or the claim count and notifies after a
 * change, so a waiter inside waitFor cannot miss a raise.
 */
#include "cli/Interrupt.h"

namespace halyard::cli {

void Interrupt::raise() {
    std::lock_guard lock(mutex_);
    raised_ = true;
    changed_.notify_all();
}

bool Interrupt::raiseIfClaimed() {
    std::lock_guard lock(mutex_);
    if (claims_ == 0) return false;
    raised_ = true;
    changed_.notify_all();
    return true;
}

void Interrupt::wake() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

bool Interrupt::waitFor(std::chrono::milliseconds time, const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    // The predicate is checked before the first wait, so an interrupt raised earlier returns at
    // once; done() runs with the mutex held.
    changed_.wait_for(lock, time, [&] { return raised_.load() || (done && done()); });
    return raised_;
}

void Interrupt::addClaim(int delta) {
    std::lock_guard lock(mutex_);
    claims_ += delta;
}

}  // namespace halyard::cli
