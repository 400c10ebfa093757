#include "sim/SessionRetry.h"

#include <algorithm>
#include <cmath>

namespace halyard {

namespace {

// The standard's table of waits stops growing at the tenth retry.
constexpr unsigned kLastGrowingRetry = 10;

}  // namespace

RetryWindow SessionRetryWindow(unsigned retry, double minWaitSeconds, unsigned multiplier) {
    unsigned n = std::clamp(retry, 1u, kLastGrowingRetry);
    double factor = multiplier / 1000.0;
    double low = minWaitSeconds * std::pow(factor, static_cast<double>(n - 1));
    double high = minWaitSeconds * std::pow(factor, static_cast<double>(n));
    return {std::min(low, high), std::max(low, high)};
}

}  // namespace halyard
