#pragma once

#include <atomic>
#include <cstddef>

namespace halyard {

// What all connections' request bodies together may hold: the bytes charged
// as the bodies grow, and, apart from them, the room taken at once for
// announced bodies (address space until written), bounded at a multiple of
// the byte limit. Charged and refunded on the listener's one daemon thread;
// read from any thread.
class BodyBudget {
  public:
    explicit BodyBudget(std::size_t limitBytes, std::size_t roomPerLimit)
        : limit_(limitBytes), roomPerLimit_(roomPerLimit) {}

    void setLimit(std::size_t bytes) { limit_ = bytes; }
    std::size_t limit() const { return limit_; }

    // Takes `bytes`; false (nothing taken) when they do not fit.
    bool charge(std::size_t bytes);
    void refund(std::size_t bytes) { held_ -= bytes; }

    // Whether room for a body of `bytes` fits beside the room already taken.
    bool roomFits(std::size_t bytes) const;
    void takeRoom(std::size_t bytes) { roomHeld_ += bytes; }
    void returnRoom(std::size_t bytes) { roomHeld_ -= bytes; }

    std::size_t held() const { return held_; }
    std::size_t peak() const { return peak_; }
    std::size_t roomHeld() const { return roomHeld_; }

  private:
    std::size_t limit_;
    std::size_t roomPerLimit_;
    std::atomic<std::size_t> held_{0};
    std::atomic<std::size_t> peak_{0};
    std::atomic<std::size_t> roomHeld_{0};
};

}  // namespace halyard
