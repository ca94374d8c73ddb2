// The backend's millisecond clock keeps every millisecond the same length: the frame wait counts
// 17 of them, so one that lasts two makes a frame a millisecond late.
#include "platform/sdl_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using Steady = std::chrono::steady_clock;

// Reads the clock as fast as it can for a little over a second, so that any once-a-second step is
// crossed, and returns the longest time one value was shown. Only values whose start and end were
// both seen by reads close together count, so a descheduled test cannot fake a long millisecond.
template <typename ClockFn>
double LongestMillisecond(ClockFn clock, int& measured) {
    constexpr auto kClose = std::chrono::microseconds(100);
    const Steady::time_point end = Steady::now() + std::chrono::milliseconds(1100);
    int value = clock();
    Steady::time_point read = Steady::now();
    Steady::time_point changed = read;
    bool start_seen = false;
    bool dense = true;
    double longest = 0;
    measured = 0;
    while (read < end) {
        const int next = clock();
        const Steady::time_point now = Steady::now();
        dense = dense && now - read < kClose;
        if (next != value) {
            if (start_seen && dense) {
                longest = std::max(longest, std::chrono::duration<double, std::milli>(now - changed).count());
                ++measured;
            }
            value = next;
            changed = now;
            start_seen = now - read < kClose;
            dense = true;
        }
        read = now;
    }
    return longest;
}

TEST(BackendClock, EveryMillisecondLastsOne) {
    SdlBackend backend;
    int measured = 0;
    const double longest = LongestMillisecond([&] { return backend.Clock(); }, measured);
    EXPECT_GT(measured, 500);
    EXPECT_LT(longest, 1.5);
}

}  // namespace
