// Frame pacing on the millisecond clock.
#include "shell/pacing.h"

#include "platform/platform.h"

int frame_start_ms;

namespace {
constexpr int POLL_BELOW_MS = 2;
int frame_wait_ms = FRAME_MS;
}  // namespace

void SetDisplayPace(bool on) { frame_wait_ms = on ? DISPLAY_PACE_FLOOR_MS : FRAME_MS; }

void BeginFrame() { frame_start_ms = Plat().Clock(); }

void PresentAndWait() {
    Plat().Present();
    for (;;) {
        int remaining = frame_wait_ms - ClockDiff(Plat().Clock(), frame_start_ms);
        if (remaining <= 0) break;
        Plat().Sleep(remaining > POLL_BELOW_MS ? remaining - POLL_BELOW_MS : 0);
    }
}
