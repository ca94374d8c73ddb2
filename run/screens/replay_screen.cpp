// The viewer's controls and overlay: speeds, pause and step, jumps, and the desync stop.
#include "run/screens/replay_screen.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/key_names.h"
#include "run/records/practice_assists.h"
#include "run/screens/screen_keys.h"
#include "shell/pacing.h"
#include "view/palette.h"

namespace {
constexpr int PASSES_PER_SECOND = 60;
constexpr int64_t JUMP_PASSES = 10 * PASSES_PER_SECOND;

// The digit keys in the order of the tenths they jump to: 0 the start, 5 the middle.
constexpr int DIGIT_COUNT = 10;
constexpr uint8_t digit_keys[DIGIT_COUNT] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
static_assert(sizeof digit_keys == DIGIT_COUNT);

// One row per speed: passes played per picture shown, and pictures each is held for.
struct Speed {
    const char* name;
    int passes;
    int frames;
};
constexpr int SPEED_COUNT = 5;
constexpr Speed speeds[SPEED_COUNT] = {
    {"1/2x", 1, 2}, {"1x", 1, 1}, {"2x", 2, 1}, {"4x", 4, 1}, {"8x", 8, 1},
};
static_assert(sizeof speeds / sizeof speeds[0] == SPEED_COUNT);
constexpr int NORMAL_SPEED = 1;

// The viewer's lines and bar stand in the panel's lower half, clear of the field (x < 400) and
// of the play HUD above and the FPS line below.
constexpr int PANEL_LEFT = 400;
constexpr int BOX_TOP = 380;
constexpr int BOX_BOTTOM = 570;
constexpr int TEXT_X = 410;
constexpr int BAR_LEFT = 410;
constexpr int BAR_RIGHT = 790;
constexpr int BAR_TOP = BOX_TOP + 30;
// A tap this far above or below the bar's top still lands on it.
constexpr int BAR_TAP_SLACK = 12;
constexpr int LINE = 20;
// A practice run watched says so where the window marks one in play, with its assists.
constexpr int PRACTICE_Y = 260;

// What each key does, a line each as the panel is narrow (the glyphs have no arrows).
constexpr int KEY_LINE_COUNT = 4;
constexpr const char* key_lines[KEY_LINE_COUNT] = {
    "SPACE PAUSE  . STEP",
    "UP DOWN SPEED  LEFT RIGHT 10 S",
    "0-9 JUMP  ENTER TAKE OVER",
    "ESC BACK",
};
static_assert(sizeof key_lines / sizeof key_lines[0] == KEY_LINE_COUNT);

// Stands before `pass` and shows the pass before it, so that a paused viewer shows where it went.
void SeekAndShow(ReplayViewer& viewer, int64_t pass) {
    viewer.Seek(pass - 1);
    viewer.Step(true);
}

// m:ss of a count of passes.
std::string RunTime(int64_t passes) {
    const int64_t seconds = passes / PASSES_PER_SECOND;
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ":%02d", seconds / 60, static_cast<int>(seconds % 60));
    return text;
}

void DrawOverlay(Platform& window, const ReplayViewer& viewer, int speed, bool paused) {
    window.DrawBox(PANEL_LEFT, BOX_TOP, SCREEN_WIDTH, BOX_BOTTOM, PANEL_COLOR, true);
    if (viewer.run().practice) {
        const std::string assists = viewer.run().has_assists ? AssistTitle(viewer.run().assists) : "";
        window.DrawText(TEXT_X, PRACTICE_Y, NOTICE_COLOR, ("PRACTICE " + assists).c_str());
    }
    // The run's own passes, counted from its first: a replay of a session starts where it does.
    const int64_t length = viewer.end_pass() - viewer.first_pass();
    const int64_t done = viewer.next_pass() - viewer.first_pass();
    const int fill = length > 0 ? static_cast<int>(done * (BAR_RIGHT - BAR_LEFT) / length) : 0;
    char line[160];
    std::snprintf(line, sizeof line, "%s / %s  %s%s", RunTime(done).c_str(), RunTime(length).c_str(),
                  speeds[speed].name, paused ? "  PAUSED" : "");
    window.DrawText(TEXT_X, BOX_TOP + 6, COLOR_WHITE, line);
    window.DrawBox(BAR_LEFT, BAR_TOP, BAR_LEFT + fill, BAR_TOP + 6, PROGRESS_COLOR, true);
    window.DrawBox(BAR_LEFT, BAR_TOP, BAR_RIGHT, BAR_TOP + 6, COLOR_WHITE, false);
    std::snprintf(line, sizeof line, "PASS %" PRId64 " / %" PRId64, done, length);
    window.DrawText(TEXT_X, BAR_TOP + 12, HINT_COLOR, line);
    int y = BAR_TOP + 12 + LINE + 8;
    if (viewer.desync_pass() >= 0 && viewer.at_end()) {
        std::snprintf(line, sizeof line, "DESYNC AT PASS %" PRId64, viewer.desync_pass() - viewer.first_pass());
        window.DrawText(TEXT_X, y, ALERT_COLOR, line);
        return;
    }
    for (const char* keys : key_lines) {
        window.DrawText(TEXT_X, y, HINT_COLOR, keys);
        y += LINE;
    }
}
}  // namespace

OpenProgress WindowOpenProgress(Platform& window) {
    constexpr int SHOW_EVERY_MS = 100;
    return [&window, shown = -SHOW_EVERY_MS](double done) mutable {
        if (window.ProcessMessage() != 0) return false;
        uint8_t keys[KEY_STATE_SIZE];
        window.ReadKeyState(keys);
        if (keys[KEY_ESCAPE] != 0) return false;
        // Presenting may wait for the display: only a few times a second.
        const int now = window.Clock();
        if (((now - shown) & CLOCK_MASK) >= SHOW_EVERY_MS) {
            shown = now;
            char line[48];
            std::snprintf(line, sizeof line, "OPENING REPLAY %d%%   ESC STOPS", static_cast<int>(done * 100));
            window.ClearScreen();
            window.DrawText(TEXT_X, BOX_TOP + 6, COLOR_WHITE, line);
            window.Present();
        }
        return true;
    };
}

bool WatchReplay(ReplayViewer& viewer, Platform& window, int64_t start) {
    if (start >= 0) viewer.Seek(start);
    int speed = NORMAL_SPEED;
    bool paused = false;
    viewer.SetOverlay([&] { DrawOverlay(window, viewer, speed, paused); });
    ScreenKeys keys(window);
    for (;;) {
        if (window.ProcessMessage() != 0) return false;
        keys.Poll();
        auto pressed = [&](uint8_t code) { return keys.Pressed(code); };
        bool step = false;
        // Taps: the corner button goes back, a tap on the bar jumps there, any other one pauses
        // or goes on.
        const int64_t length = viewer.end_pass() - viewer.first_pass();
        for (const Tap& tap : keys.taps()) {
            if (tap.back) return false;
            if (tap.x >= BAR_LEFT && tap.x <= BAR_RIGHT && tap.y >= BAR_TOP - BAR_TAP_SLACK &&
                tap.y <= BAR_TOP + BAR_TAP_SLACK) {
                SeekAndShow(viewer, viewer.first_pass() + 1 + length * (tap.x - BAR_LEFT) / (BAR_RIGHT - BAR_LEFT));
            } else {
                paused = !paused;
            }
        }
        if (pressed(KEY_ESCAPE)) return false;
        if (pressed(KEY_RETURN)) return true;
        if (pressed(KEY_SPACE)) paused = !paused;
        if (pressed(KEY_UP) && speed < SPEED_COUNT - 1) ++speed;
        if (pressed(KEY_DOWN) && speed > 0) --speed;
        if (pressed(KEY_LEFT)) SeekAndShow(viewer, viewer.next_pass() - JUMP_PASSES);
        if (pressed(KEY_RIGHT)) SeekAndShow(viewer, viewer.next_pass() + JUMP_PASSES);
        if (pressed(KEY_HOME)) SeekAndShow(viewer, viewer.first_pass() + 1);
        if (pressed(KEY_END)) SeekAndShow(viewer, viewer.end_pass());
        for (int tenth = 0; tenth < DIGIT_COUNT; ++tenth) {
            if (pressed(digit_keys[tenth])) SeekAndShow(viewer, viewer.first_pass() + 1 + length * tenth / 10);
        }
        if (pressed(KEY_PERIOD)) {
            paused = true;
            step = true;
        }
        if (step) {
            viewer.Step(true);
        } else if (paused || viewer.at_end()) {
            DrawOverlay(window, viewer, speed, paused);
            window.Present();
            window.Sleep(FRAME_MS);
        } else {
            for (int i = 1; i < speeds[speed].passes; ++i) viewer.Step(false);
            viewer.Step(true);
            for (int i = 1; i < speeds[speed].frames; ++i) window.Sleep(FRAME_MS);
        }
    }
}
