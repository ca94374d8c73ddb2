// The frame-rate meter on the millisecond clock.
#include "world/fps_meter.h"

#include "platform/platform.h"

int fps_count;
int fps_start_ms;
int fps_end_ms;
double fps_value;

namespace {
constexpr int FPS_WINDOW = 50;
}  // namespace

// Reads the clock on the first of each 50 calls and computes the rate on the 50th. For example,
// 800 ms gives 1000 / (800 / 50) = 62.5.
void UpdateFpsMeter() {
    if (fps_count == 0) fps_start_ms = Plat().Clock();
    if (fps_count == FPS_WINDOW - 1) {
        fps_end_ms = Plat().Clock();
        fps_count = 0;
        fps_value = 1000 / (static_cast<double>(ClockDiff(fps_end_ms, fps_start_ms)) / FPS_WINDOW);
    } else {
        fps_count += 1;
    }
}
