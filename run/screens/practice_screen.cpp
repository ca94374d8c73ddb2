// The practice screen's lines and keys, and the rewind's loop.
#include "run/screens/practice_screen.h"

#include <string>
#include <vector>

#include "platform/key_names.h"
#include "run/screens/screen_keys.h"
#include "shell/pacing.h"
#include "view/palette.h"
#include "view/scene.h"
#include "world/stage_table.h"

namespace {
constexpr uint8_t KEY_ENTER = 0x1C;
constexpr int TITLE_Y = 40;
constexpr int LIST_TOP = 100;
constexpr int LINE = 30;
constexpr int LABEL_X = 60;
constexpr int VALUE_X = 260;
constexpr int HINT_Y = SCREEN_HEIGHT - 40;
constexpr int REWIND_X = 420;
constexpr int REWIND_Y = 300;

// The cursor walks these lines in this order, and line_labels is indexed by them, so a new line
// needs a label at the same place; the static_assert checks only the count.
enum Line { STAGE, START, LIVES, SPEED, INVINCIBLE, HITBOX, LINE_COUNT };
constexpr const char* line_labels[LINE_COUNT] = {"STAGE", "START", "LIVES", "SPEED", "INVINCIBLE", "HIT BOX"};
static_assert(sizeof line_labels / sizeof line_labels[0] == LINE_COUNT);

// Steps `value` by `step` within [low, high], wrapping around.
int Wrap(int value, int step, int low, int high) {
    // Stepping past either end lands on the other end, however far the step overshoots: Wrap(5, 1,
    // 0, 5) gives 0, Wrap(0, -1, 0, 5) gives 5.
    value += step;
    if (value < low) return high;
    if (value > high) return low;
    return value;
}

std::string OnOff(bool on) { return on ? "ON" : "OFF"; }

// The choice being edited; starts holds the chosen stage's start points, start_index picks one of
// them, and choice.clock follows the picked start's clock.
struct PracticeForm {
    PracticeChoice choice;
    std::vector<StageStart> starts;
    int start_index = 0;
    int cursor = STAGE;

    // Every stage change drops back to the first start with the clock at 0, so a start from
    // another stage is never kept.
    void SetStage(int stage) {
        choice.stage = stage;
        starts = StageStarts(stage);
        start_index = 0;
        choice.clock = 0;
    }

    void Change(int step) {
        switch (cursor) {
            case STAGE: SetStage(Wrap(choice.stage, step, 0, STAGE_COUNT - 1)); break;
            case START:
                start_index = Wrap(start_index, step, 0, static_cast<int>(starts.size()) - 1);
                // The clock is copied from the new start so that choice stays in step with the
                // START line.
                choice.clock = starts[start_index].clock;
                break;
            case LIVES: choice.lives = Wrap(choice.lives, step, PRACTICE_MIN_LIVES, PRACTICE_MAX_LIVES); break;
            case SPEED:
                // One press moves the speed by PRACTICE_SPEED_STEP; a step past FULL_PACE_PERCENT
                // lands on MIN_PACE_PERCENT, and one below MIN lands on FULL.
                choice.assists.speed =
                    Wrap(choice.assists.speed, step * PRACTICE_SPEED_STEP, MIN_PACE_PERCENT, FULL_PACE_PERCENT);
                break;
            case INVINCIBLE: choice.assists.invincible = !choice.assists.invincible; break;
            case HITBOX: choice.assists.hitbox = !choice.assists.hitbox; break;
            default: break;
        }
    }

    std::string Value(int line) const {
        switch (line) {
            case STAGE: return std::to_string(choice.stage) + " " + stage_names[choice.stage];
            case START: {
                const StageStart& start = starts[start_index];
                // A start at clock 0 reads as the stage's start; any other start shows its clock,
                // that clock as m:ss, and its waves, with "WAVE" for exactly one.
                if (start.clock == 0) return "0  0:00  STAGE START";
                std::string waves = start.wave_count == 1 ? "WAVE" : "WAVES";
                for (int i = 0; i < start.wave_count; ++i) waves += " " + std::to_string(start.waves[i]);
                return std::to_string(start.clock) + "  " + ClockTime(start.clock) + "  " + waves;
            }
            case LIVES: return std::to_string(choice.lives);
            case SPEED: return std::to_string(choice.assists.speed) + " %";
            case INVINCIBLE: return OnOff(choice.assists.invincible) + (choice.assists.invincible ? "  HITS COUNTED" : "");
            case HITBOX: return OnOff(choice.assists.hitbox);
            default: return "";
        }
    }

    // Redraws the whole screen on each pass, with the cursor's label and value in yellow.
    void Draw(Platform& window) const {
        window.ClearScreen();
        window.DrawText(LABEL_X, TITLE_Y, NOTICE_COLOR, "PRACTICE  (NEVER A RECORD, NEVER SENT)");
        for (int line = 0; line < LINE_COUNT; ++line) {
            const int y = LIST_TOP + line * LINE;
            window.DrawText(LABEL_X, y, line == cursor ? COLOR_YELLOW : HINT_COLOR, line_labels[line]);
            const std::string value = "< " + Value(line) + " >";
            window.DrawText(VALUE_X, y, line == cursor ? COLOR_YELLOW : COLOR_WHITE, value.c_str());
        }
        window.DrawText(LABEL_X, HINT_Y, HINT_COLOR,
                        "UP DOWN CHOOSE  LEFT RIGHT CHANGE  Z START  ESC BACK  BACKSPACE IN PLAY: REWIND");
        window.Present();
    }
};

// Waits until no key is down, so the key that opened or closed the screen does nothing more.
void AwaitRelease(Platform& window) {
    uint8_t keys[KEY_STATE_SIZE];
    for (;;) {
        // Also stops waiting when ProcessMessage reports nonzero, so a closing window does not
        // hold it here.
        if (window.ProcessMessage() != 0) return;
        window.ReadKeyState(keys);
        bool any = false;
        for (uint8_t key : keys) any = any || key != 0;
        if (!any) return;
        window.Sleep(FRAME_MS);
    }
}
}  // namespace

bool ChoosePractice(Platform& window, int stage, PracticeChoice& choice) {
    PracticeForm form;
    form.SetStage(stage);
    // The opening key must be up before ScreenKeys takes its first look at the keys.
    AwaitRelease(window);
    ScreenKeys keys(window);
    for (;;) {
        if (window.ProcessMessage() != 0) return false;
        keys.Poll();
        // Back is checked before start, so when both are pressed in one pass, back wins.
        if (keys.Pressed(KEY_ESCAPE) || keys.Pressed(KEY_X)) break;
        if (keys.Pressed(KEY_Z) || keys.Pressed(KEY_ENTER)) {
            // Z or Enter must be up before the game reads keys again; choice is written only on
            // this path and stays untouched otherwise.
            AwaitRelease(window);
            choice = form.choice;
            return true;
        }
        if (keys.Pressed(KEY_UP)) form.cursor = Wrap(form.cursor, -1, 0, LINE_COUNT - 1);
        if (keys.Pressed(KEY_DOWN)) form.cursor = Wrap(form.cursor, 1, 0, LINE_COUNT - 1);
        if (keys.Pressed(KEY_LEFT)) form.Change(-1);
        if (keys.Pressed(KEY_RIGHT)) form.Change(1);
        form.Draw(window);
        window.Sleep(FRAME_MS);
    }
    AwaitRelease(window);
    return false;
}

int64_t HoldRewind(Platform& window, const std::function<bool()>& held, PracticeRewind& rewind) {
    // Stays -1 unless some StepBack succeeds; after that it holds the last keyframe reached.
    int64_t at = -1;
    while (held()) {
        const int start = window.Clock();
        int64_t to = 0;
        // When StepBack fails there is no earlier keyframe, so at keeps its value and the field is
        // simply shown again until the key is released.
        if (rewind.StepBack(to)) at = to;
        DrawScene();
        window.DrawText(REWIND_X, REWIND_Y, NOTICE_COLOR, "<< REWIND");
        window.Present();
        while (ClockDiff(window.Clock(), start) < REWIND_STEP_MS) window.Sleep(FRAME_MS);
        // Checked after the wait, so a closing window ends the rewind and the pass reached so far
        // is still returned.
        if (window.ProcessMessage() != 0) break;
    }
    return at;
}
