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
// How far behind its schedule the game may fall and still catch up: 102 ms at the designed pace,
// longer than a loaded machine or a throttled browser holds the game up, short enough that making
// up a real stall passes in a blink.
constexpr int CATCH_UP_FRAMES = 6;
int frame_wait_ms = FRAME_MS;
// When the next frame is due: the last frame's start plus its wait.
int next_frame_ms;
}  // namespace

void SetDisplayPace(bool on) { frame_wait_ms = on ? DISPLAY_PACE_FLOOR_MS : FRAME_MS; }

int ClockDiff(int later, int earlier) {
    return static_cast<int>((static_cast<unsigned>(later) - static_cast<unsigned>(earlier)) & CLOCK_MASK);
}

// A frame that begins after it was due, by less than CATCH_UP_FRAMES frames, counts from when it
// was due: a wait that ends late (a coarse timer, a busy or throttled machine) is made up by the
// next frames' waits instead of slowing the pace. Begun later than that (a stall, a hidden window,
// another screen between) or earlier, the schedule starts afresh from now. A machine that ends
// every wait on time is unaffected.
void BeginFrame() {
    const int now = Plat().Clock();
    frame_start_ms = ClockDiff(now, next_frame_ms) < frame_wait_ms * CATCH_UP_FRAMES ? next_frame_ms : now;
    next_frame_ms = static_cast<int>((static_cast<unsigned>(frame_start_ms) + frame_wait_ms) & CLOCK_MASK);
}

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
