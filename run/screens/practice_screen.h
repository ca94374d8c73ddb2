// The practice screens in the window: choosing a practice run (W on the stage list) and the
// rewind shown while Backspace is held.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/platform.h"
#include "run/practice/practice.h"
#include "run/practice/practice_rewind.h"

// Stage, start, lives and assists, one line each: Up/Down choose a line, Left/Right change it,
// Z or Enter starts, Escape or X goes back. Opens on `stage`. True with the choice made; false when
// the player went back or the window closed. The game stands still meanwhile.
bool ChoosePractice(Platform& window, int stage, PracticeChoice& choice);

// While `held` says so, steps back one keyframe every REWIND_STEP_MS, showing the field each time.
// Returns the pass of the keyframe the game now stands in, or -1 when it did not move.
constexpr int REWIND_STEP_MS = 100;
int64_t HoldRewind(Platform& window, const std::function<bool()>& held, PracticeRewind& rewind);
