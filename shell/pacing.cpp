// Frame pacing on the millisecond clock.
#include "shell/pacing.h"

#include "platform/platform.h"

int frame_start_ms;

namespace {
constexpr int POLL_BELOW_MS = 2;
int catch_up_frames = 0;
int base_wait_ms = FRAME_MS;
int pace_percent = FULL_PACE_PERCENT;
int frame_wait_ms = FRAME_MS;

void UpdateFrameWait() { frame_wait_ms = base_wait_ms * FULL_PACE_PERCENT / pace_percent; }
// When the next frame is due: the last frame's start plus its wait.
int next_frame_ms;
}  // namespace

void SetDisplayPace(bool on) {
    base_wait_ms = on ? DISPLAY_PACE_FLOOR_MS : FRAME_MS;
    UpdateFrameWait();
}

void SetPacePercent(int percent) {
    pace_percent = percent < MIN_PACE_PERCENT ? MIN_PACE_PERCENT : percent > FULL_PACE_PERCENT ? FULL_PACE_PERCENT : percent;
    UpdateFrameWait();
}

void SetPaceCatchUp(int frames) { catch_up_frames = frames; }

// With catching up on (the page's), a frame that begins after it was due, by less than the
// frames allowed, counts from when it was due: a wait that ends late (a coarse timer, a throttled
// browser) is made up by the next frames' waits instead of slowing the pace. Begun later than that
// (a stall, a hidden tab, another screen between) or earlier, the schedule starts afresh from now.
// The window keeps the designed frame: each one from its own start.
void BeginFrame() {
    const int now = Plat().Clock();
    frame_start_ms = ClockDiff(now, next_frame_ms) < frame_wait_ms * catch_up_frames ? next_frame_ms : now;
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
