#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace halyard::cli {

// Ctrl-C as a request the program acts on, instead of an ending. A signal
// thread raises it; whoever can stop cleanly (a running operation, a prompt)
// holds a claim while it can. With no claim held the signal thread ends the
// program as the default action would.
class Interrupt {
  public:
    class Claim {
      public:
        explicit Claim(Interrupt& interrupt) : interrupt_(&interrupt) { interrupt.addClaim(1); }
        ~Claim() {
            if (interrupt_) interrupt_->addClaim(-1);
        }
        Claim(Claim&& other) noexcept : interrupt_(other.interrupt_) { other.interrupt_ = nullptr; }
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        Claim& operator=(Claim&&) = delete;

      private:
        Interrupt* interrupt_;
    };

    Claim claim() { return Claim(*this); }

    // Raises the interrupt whether or not anyone holds a claim (tests, the
    // timeout of a caller that shares it).
    void raise();
    // Raises it only while a claim is held; false when the caller should end
    // the program instead.
    bool raiseIfClaimed();
    bool raised() const { return raised_; }
    const std::atomic<bool>& flag() const { return raised_; }

    // Wakes waiters so they look at their own condition again.
    void wake();
    // Waits until the interrupt is raised, done() holds or the time has passed;
    // returns whether it was raised.
    bool waitFor(std::chrono::milliseconds time, const std::function<bool()>& done);

  private:
    void addClaim(int delta);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> raised_{false};
    int claims_ = 0;
};

}  // namespace halyard::cli
