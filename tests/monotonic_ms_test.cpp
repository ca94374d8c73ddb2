// The millisecond clock's arithmetic: every millisecond lasts exactly one, on whichever side of a
// second the origin and the reading fall, and the count wraps in 31 bits.
#include "platform/monotonic_ms.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

constexpr int64_t kStepNs = 50000;  // twenty readings a millisecond
constexpr int kStepsPerMs = 20;

ClockReading Advance(ClockReading reading, int64_t ns) {
    reading.nanoseconds += ns;
    reading.seconds += reading.nanoseconds / 1000000000;
    reading.nanoseconds %= 1000000000;
    return reading;
}

// Reads the clock every 50 us for three seconds from `from`, a whole number of milliseconds after
// the origin: each count must follow the one before and be shown for exactly twenty readings.
void ExpectEveryMillisecondLastsOne(const ClockReading& origin, const ClockReading& from) {
    int count = ElapsedMilliseconds(origin, from);
    int held = 0;
    for (int64_t step = 0; step < 3 * 1000 * kStepsPerMs; ++step) {
        const int next = ElapsedMilliseconds(origin, Advance(from, step * kStepNs));
        if (next == count) {
            ++held;
            continue;
        }
        ASSERT_EQ(held, kStepsPerMs) << "count " << count << " at step " << step;
        ASSERT_EQ(next, static_cast<int>((int64_t{count} + 1) & CLOCK_MASK)) << "at step " << step;
        count = next;
        held = 1;
    }
}

TEST(MonotonicMs, EveryMillisecondLastsOneWhereverTheOriginFallsInItsSecond) {
    // An origin late in its second makes later readings' nanoseconds smaller than its own: there
    // SDL 2.26's milliseconds last two once a second.
    for (int64_t origin_ns : {int64_t{0}, int64_t{1}, int64_t{400000000}, int64_t{999000001}, int64_t{999999999}}) {
        SCOPED_TRACE(origin_ns);
        const ClockReading origin{12345, origin_ns};
        EXPECT_EQ(ElapsedMilliseconds(origin, origin), 0);
        ExpectEveryMillisecondLastsOne(origin, origin);
    }
}

TEST(MonotonicMs, CountsFromTheOriginAndWrapsIn31Bits) {
    const ClockReading origin{7, 999999999};
    EXPECT_EQ(ElapsedMilliseconds(origin, {8, 0}), 0);
    EXPECT_EQ(ElapsedMilliseconds(origin, {8, 999999}), 1);
    EXPECT_EQ(ElapsedMilliseconds(origin, {17, 999999998}), 9999);
    EXPECT_EQ(ElapsedMilliseconds(origin, {17, 999999999}), 10000);
    // 2^31 ms is 24 days, 20:31:23.648; the count goes on from 0 without a long millisecond.
    const ClockReading last{7 + 2147484, 646999999};
    EXPECT_EQ(ElapsedMilliseconds(origin, last), CLOCK_MASK);
    EXPECT_EQ(ElapsedMilliseconds(origin, Advance(last, 999999)), CLOCK_MASK);
    EXPECT_EQ(ElapsedMilliseconds(origin, Advance(last, 1000000)), 0);
    ExpectEveryMillisecondLastsOne(origin, {last.seconds - 1, last.nanoseconds});
}

}  // namespace
