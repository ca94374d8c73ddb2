// The small menu under "PAUSE": resume, restart the stage, settings, back to the stage list.
#pragma once

#include "platform/platform.h"

enum class PauseAction { NONE, RESUME, RESTART, SETTINGS, BACK_TO_MENU };

class PauseMenu {
public:
    // The cursor goes back to "RESUME" each time the game pauses.
    void Reset() { cursor_ = 0; }
    // One frame's presses; the cursor wraps like the stage list's. Up wins over Down.
    PauseAction Step(bool up, bool down, bool choose);
    void Draw(Platform& platform) const;
    // The entry drawn at the picture's point (x, y), put under the cursor and chosen; NONE when the
    // point is on no entry.
    PauseAction ChooseAt(int x, int y);
    int cursor() const { return cursor_; }

private:
    int cursor_ = 0;
};
