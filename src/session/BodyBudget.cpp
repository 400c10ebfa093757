/*
 * Caps the request bytes held across connections at a limit, plus separate room for announced
 * bodies capped at a multiple of it.
 */
#include "session/BodyBudget.h"

#include <algorithm>

namespace halyard {

bool BodyBudget::charge(std::size_t bytes) {
    const std::size_t held = held_.load();
    // Room is clamped at zero when the held bytes already exceed a lowered limit, so the
    // subtraction cannot wrap.
    if (bytes > limit_ - std::min(held, limit_)) return false;
    const std::size_t now = held_ += bytes;
    if (now > peak_.load()) peak_ = now;
    return true;
}

bool BodyBudget::roomFits(std::size_t bytes) const {
    const std::size_t limit = roomPerLimit_ * limit_;
    return bytes <= limit - std::min(roomHeld_.load(), limit);
}

}  // namespace halyard
