// The platform's millisecond clock worked out from two readings of a monotonic clock.
#pragma once

#include <cstdint>

// A reading as clock_gettime gives it: whole seconds and the nanoseconds past them.
struct ClockReading {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
};

// Whole milliseconds from origin to now (now not earlier), in the clock's 31 bits. Every
// millisecond lasts exactly one: the readings are subtracted as nanoseconds before dividing, where
// SDL 2.26 divides the nanosecond part alone and truncates a negative one toward zero, so that
// once a second one of its milliseconds lasts two.
int ElapsedMilliseconds(const ClockReading& origin, const ClockReading& now);
