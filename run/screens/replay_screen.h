// The replay viewer in the window: its keys, its progress bar, and the moment the player takes over.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "run/records/replay_viewer.h"

// Opening a replay in the window: "OPENING REPLAY n%" now and then, and false (stop) when the
// window closes, a stop signal comes or Escape is pressed.
OpenProgress WindowOpenProgress(Platform& window);

// Space pauses, "." steps one pass, Up and Down change the speed (1/2x to 8x), Left and Right jump
// 10 s, Enter takes over, Escape leaves. Starts at `start` (or the replay's start when -1). True
// when the player took over, with the game standing where the viewer stopped.
bool WatchReplay(ReplayViewer& viewer, Platform& window, int64_t start);
