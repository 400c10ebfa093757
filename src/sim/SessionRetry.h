#pragma once

namespace halyard {

// How long the device waits before the n-th retry of a failed session (n from
// 1), in seconds: TR-069's back-off, a wait drawn between `low` and `high`.
struct RetryWindow {
    double low = 0;
    double high = 0;
};

// Between m*(k/1000)^(n-1) and m*(k/1000)^n for minimum wait m and interval
// multiplier k; from the tenth retry on the window grows no further.
RetryWindow SessionRetryWindow(unsigned retry, double minWaitSeconds, unsigned multiplier);

}  // namespace halyard
