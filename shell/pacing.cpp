// Frame pacing on the millisecond clock and the frames-per-second figure.
#include "shell/pacing.h"

#include "platform/platform.h"

int frame_start_ms;
int fps_count;
int fps_start_ms;
int fps_end_ms;
double fps_value;

namespace {
constexpr int FPS_WINDOW = 50;
constexpr int POLL_BELOW_MS = 2;
int frame_wait_ms = FRAME_MS;
}  // namespace

void SetDisplayPace(bool on) { frame_wait_ms = on ? DISPLAY_PACE_FLOOR_MS : FRAME_MS; }

int ClockDiff(int later, int earlier) {
    return static_cast<int>((static_cast<unsigned>(later) - static_cast<unsigned>(earlier)) & CLOCK_MASK);
}

void BeginFrame() { frame_start_ms = Plat().Clock(); }

void PresentAndWait() {
    Plat().Present();
    for (;;) {
        int remaining = frame_wait_ms - ClockDiff(Plat().Clock(), frame_start_ms);
        if (remaining <= 0) break;
        Plat().Sleep(remaining > POLL_BELOW_MS ? remaining - POLL_BELOW_MS : 0);
    }
}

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
