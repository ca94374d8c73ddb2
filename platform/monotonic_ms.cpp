// Milliseconds between two monotonic clock readings.
#include "platform/monotonic_ms.h"

#include "platform/platform.h"

namespace {
constexpr int64_t kNanosecondsPerSecond = 1000000000;
constexpr int64_t kNanosecondsPerMillisecond = 1000000;
}  // namespace

int ElapsedMilliseconds(const ClockReading& origin, const ClockReading& now) {
    // The subtraction borrows across the second before dividing: origin 5 s + 900,000,000 ns and
    // now 6 s + 100,000,000 ns give 200,000,000 ns, so 200 ms.
    const int64_t elapsed =
        (now.seconds - origin.seconds) * kNanosecondsPerSecond + (now.nanoseconds - origin.nanoseconds);
    return static_cast<int>(static_cast<uint64_t>(elapsed / kNanosecondsPerMillisecond) & CLOCK_MASK);
}
