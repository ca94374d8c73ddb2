// The settings screen's lines, how each one changes, and its drawing.
#include "run/screens/settings_screen.h"

#include <algorithm>
#include <cstdio>

#include "platform/key_names.h"
#include "view/draw.h"

namespace {

enum LineKind { LINE_MUSIC, LINE_EFFECTS, LINE_FULLSCREEN, LINE_SCALING, LINE_PACE, LINE_KEY, LINE_BUTTON, LINE_ASK_QUIT,
                LINE_HITBOX, LINE_RESET, LINE_ONLINE, LINE_SERVER, LINE_NAME };

struct Line {
    LineKind kind;
    int action;             // the KeyAction or PadAction of a binding line
    const char* heading;    // printed above the line, or nullptr
    const char* label;
};

constexpr Line kLines[] = {
    {LINE_MUSIC, 0, "SOUND", "MUSIC VOLUME"},
    {LINE_EFFECTS, 0, nullptr, "EFFECTS VOLUME"},
    {LINE_FULLSCREEN, 0, "PICTURE", "FULLSCREEN"},
    {LINE_SCALING, 0, nullptr, "SCALING"},
    {LINE_PACE, 0, nullptr, "FRAME PACE"},
    {LINE_KEY, ACTION_UP, "KEYBOARD", "UP"},
    {LINE_KEY, ACTION_DOWN, nullptr, "DOWN"},
    {LINE_KEY, ACTION_LEFT, nullptr, "LEFT"},
    {LINE_KEY, ACTION_RIGHT, nullptr, "RIGHT"},
    {LINE_KEY, ACTION_FIRE, nullptr, "FIRE"},
    {LINE_KEY, ACTION_SLOW, nullptr, "SLOW"},
    {LINE_KEY, ACTION_PAUSE, nullptr, "PAUSE"},
    {LINE_KEY, ACTION_BACK, nullptr, "BACK TO MENU"},
    {LINE_BUTTON, PAD_ACTION_FIRE, "CONTROLLER", "FIRE"},
    {LINE_BUTTON, PAD_ACTION_SLOW, nullptr, "SLOW"},
    {LINE_BUTTON, PAD_ACTION_PAUSE, nullptr, "PAUSE"},
    {LINE_BUTTON, PAD_ACTION_BACK, nullptr, "BACK TO MENU"},
    {LINE_ASK_QUIT, 0, "PLAY", "ASK BEFORE QUITTING"},
    {LINE_HITBOX, 0, nullptr, "SHOW HITBOX WHEN SLOW"},
    {LINE_RESET, 0, nullptr, "RESET CONTROLS"},
    // The address and the name are shown here and set in settings.ini (score_server, player_name).
    {LINE_ONLINE, 0, "ONLINE", "ONLINE SCORES"},
    {LINE_SERVER, 0, nullptr, "SERVER"},
    {LINE_NAME, 0, nullptr, "NAME"},
};
constexpr int LINE_COUNT = 23;
static_assert(sizeof kLines / sizeof kLines[0] == LINE_COUNT, "one row per line");

constexpr int TITLE_Y = 16;
constexpr int LIST_Y = 48;
// 23 lines under six headings fit above the note line.
constexpr int LINE_GAP = 16;
constexpr int HEADING_GAP = 20;
constexpr int LABEL_X = 60;
constexpr int VALUE_X = 300;
constexpr int HELP_Y = 576;
constexpr int NOTE_Y = 552;

// On the cursor's line a tap this far right of the value's start is on its "<": it lowers.
constexpr int VALUE_LOWER_WIDTH = 24;

// The height line index is drawn at: a heading takes a line of its own above its first line.
int LineY(int index) {
    int y = LIST_Y;
    for (int i = 0; i <= index; ++i) {
        // The first heading adds a single line's height. Every later heading adds HEADING_GAP, so
        // four blank pixels separate a group from the one above it. With six headings, the last
        // line (22) lands at 48 + 16 + 5 * 20 + 22 * 16 = 516, ending at 531, above NOTE_Y.
        if (kLines[i].heading != nullptr) y += (i > 0 ? HEADING_GAP - LINE_GAP : 0) + LINE_GAP;
        if (i < index) y += LINE_GAP;
    }
    return y;
}

// The clamp keeps the level within 0 to VOLUME_MAX, so stepping past either end leaves the value
// as it was. Change then sees no difference and returns NONE.
int Step(int value, int direction) {
    return std::clamp(value + direction * VOLUME_STEP, 0, VOLUME_MAX);
}

}  // namespace

// Both bounds are inclusive, so 59, 60 and 61 Hz offer the display pace and 58 or 62 do not.
bool DisplayPaceOffered(int refresh_hz) {
    return refresh_hz >= DISPLAY_PACE_MIN_HZ && refresh_hz <= DISPLAY_PACE_MAX_HZ;
}

// Clears every bit of state a previous opening left behind: the capture, the reset question and
// the note. The edits then live only in this copy until the caller reads settings().
void SettingsScreen::Open(const Settings& settings, int refresh_hz) {
    settings_ = settings;
    refresh_hz_ = refresh_hz;
    cursor_ = 0;
    capture_ = Capture::NONE;
    effects_changed_ = false;
    reset_asked_ = false;
    note_.clear();
}

ScreenResult SettingsScreen::Handle(ScreenInput input) {
    // Cleared on every input, so EffectsChanged reports only the input just handled.
    effects_changed_ = false;
    // Only a second Enter on RESET CONTROLS, with nothing between, resets.
    if (input == ScreenInput::UP || input == ScreenInput::DOWN || input == ScreenInput::CLOSE) reset_asked_ = false;
    switch (input) {
        case ScreenInput::UP: cursor_ = (cursor_ + LINE_COUNT - 1) % LINE_COUNT; break;
        case ScreenInput::DOWN: cursor_ = (cursor_ + 1) % LINE_COUNT; break;
        // Change clears the note and the reset question itself, so LEFT and RIGHT return straight
        // from here.
        case ScreenInput::LEFT: return Change(-1);
        case ScreenInput::RIGHT: return Change(1);
        case ScreenInput::CLOSE: return ScreenResult::CLOSED;
        case ScreenInput::ENTER: {
            const Line& line = kLines[cursor_];
            // On a binding line Enter starts a capture instead of changing a value. Handle does
            // not check capture_ itself, so the caller sends the next press to CaptureKey or
            // CaptureButton.
            if (line.kind == LINE_KEY || line.kind == LINE_BUTTON) {
                capture_ = line.kind == LINE_KEY ? Capture::KEY : Capture::BUTTON;
                note_ = line.kind == LINE_KEY ? "PRESS THE NEW KEY (ESCAPE KEEPS THE OLD ONE)"
                                              : "PRESS THE NEW BUTTON (ESCAPE KEEPS THE OLD ONE)";
                return ScreenResult::NONE;
            }
            // On every other line Enter acts as RIGHT: it flips a switch, raises a level or
            // answers the reset question.
            return Change(1);
        }
    }
    // Only UP and DOWN reach here, since CLOSE has returned, so moving the cursor wipes any note.
    note_.clear();
    return ScreenResult::NONE;
}

int SettingsScreen::LineAt(int y) {
    for (int i = 0; i < LINE_COUNT; ++i) {
        if (y >= LineY(i) && y < LineY(i) + LINE_GAP) return i;
    }
    return -1;
}

ScreenResult SettingsScreen::Tap(int x, int y) {
    const int line = LineAt(y);
    // Taps are ignored during a capture, so only a key or button, or CancelCapture, ends it.
    if (line < 0 || capture_ != Capture::NONE) return ScreenResult::NONE;
    // A first tap on another line only selects it, as UP and DOWN do, and drops a pending reset
    // question.
    if (line != cursor_) {
        cursor_ = line;
        reset_asked_ = false;
        note_.clear();
        return ScreenResult::NONE;
    }
    // The "<" area runs from x = 300 to 323. A tap there lowers; a tap anywhere else on the
    // cursor's line acts as Enter, so on an on/off line both flip it.
    if (x >= VALUE_X && x < VALUE_X + VALUE_LOWER_WIDTH) return Handle(ScreenInput::LEFT);
    return Handle(ScreenInput::ENTER);
}

ScreenResult SettingsScreen::Change(int direction) {
    const Line& line = kLines[cursor_];
    // Kept whole so the result can say whether anything actually changed.
    const Settings before = settings_;
    note_.clear();
    // Read before clearing: only a press that immediately follows the question may confirm it, and
    // any other Change leaves it unasked.
    const bool reset_was_asked = reset_asked_;
    reset_asked_ = false;
    switch (line.kind) {
        case LINE_MUSIC: settings_.music_volume = Step(settings_.music_volume, direction); break;
        case LINE_EFFECTS:
            settings_.effects_volume = Step(settings_.effects_volume, direction);
            // Stays false when the level is already at an end, so no sample is asked for.
            effects_changed_ = settings_.effects_volume != before.effects_volume;
            break;
        case LINE_FULLSCREEN: settings_.fullscreen = !settings_.fullscreen; break;
        case LINE_SCALING:
            settings_.scaling = settings_.scaling == Scaling::SHARP ? Scaling::FILL : Scaling::SHARP;
            break;
        case LINE_PACE:
            // When the display's rate is outside 59 to 61 Hz, DESIGNED cannot be switched to
            // DISPLAY. DISPLAY can still be switched back to DESIGNED, for example when opened on
            // a 75 Hz display.
            if (!DisplayPaceOffered(refresh_hz_) && settings_.pace == FramePace::DESIGNED) break;
            settings_.pace = settings_.pace == FramePace::DESIGNED ? FramePace::DISPLAY : FramePace::DESIGNED;
            break;
        case LINE_ASK_QUIT: settings_.ask_before_quit = !settings_.ask_before_quit; break;
        case LINE_HITBOX: settings_.hitbox_when_slow = !settings_.hitbox_when_slow; break;
        case LINE_RESET:
            // Asks once: the first press only says what a second one does.
            if (direction <= 0) break;
            // LEFT never asks or resets. The first RIGHT or Enter only sets the question and its
            // note; the second one replaces the bindings.
            if (!reset_was_asked) {
                reset_asked_ = true;
                note_ = "KEYS AND BUTTONS BACK TO THEIR DEFAULTS? Z AGAIN TO RESET";
                return ScreenResult::NONE;
            }
            // If the bindings already equal the defaults, the comparison below gives NONE.
            settings_.bindings = DefaultBindings();
            break;
        case LINE_ONLINE: settings_.online_scores = !settings_.online_scores; break;
        case LINE_SERVER:
        case LINE_NAME:
            // Only a note is set; nothing differs, so NONE is returned.
            note_ = "SET score_server AND player_name IN settings.ini";
            break;
        // Bindings change only through CaptureKey and CaptureButton.
        case LINE_KEY:
        case LINE_BUTTON: break;
    }
    // For example, RIGHT with music already at VOLUME_MAX, or the first press on RESET CONTROLS,
    // gives NONE.
    return settings_ == before ? ScreenResult::NONE : ScreenResult::CHANGED;
}

ScreenResult SettingsScreen::CaptureKey(uint8_t code) {
    if (capture_ != Capture::KEY) return ScreenResult::NONE;
    // The action comes from the cursor's row. On refusal capture_ stays KEY, so the player can
    // simply press another key.
    if (!RebindKey(settings_.bindings, static_cast<KeyAction>(kLines[cursor_].action), code)) {
        const char* name = KeyName(code);
        // KeyName may give no name, in which case the note says "THAT KEY".
        note_ = std::string(name != nullptr ? name : "THAT KEY") + " CANNOT BE BOUND; PRESS ANOTHER KEY";
        return ScreenResult::NONE;
    }
    capture_ = Capture::NONE;
    note_.clear();
    return ScreenResult::CHANGED;
}

ScreenResult SettingsScreen::CaptureButton(int button) {
    if (capture_ != Capture::BUTTON) return ScreenResult::NONE;
    // Same as CaptureKey: a refused button keeps the capture waiting for another one.
    if (!RebindButton(settings_.bindings, static_cast<PadAction>(kLines[cursor_].action), button)) {
        const char* name = ButtonName(button);
        note_ = std::string(name != nullptr ? name : "THAT BUTTON") + " CANNOT BE BOUND; PRESS ANOTHER BUTTON";
        return ScreenResult::NONE;
    }
    capture_ = Capture::NONE;
    note_.clear();
    return ScreenResult::CHANGED;
}

void SettingsScreen::CancelCapture() {
    // The bindings are untouched, since the Capture methods write only on success.
    capture_ = Capture::NONE;
    note_.clear();
}

void SettingsScreen::Draw(Platform& platform) const {
    platform.DrawBox(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BACKGROUND, true);
    platform.DrawText(LABEL_X - 30, TITLE_Y, COLOR_WHITE, "SETTINGS");
    // snprintf truncates at 63 characters. The server and name are also cut to 40 and 24
    // characters so they fit the line.
    char value[64];
    for (int i = 0; i < LINE_COUNT; ++i) {
        const Line& line = kLines[i];
        const int y = LineY(i);
        // The heading goes one LINE_GAP above the line, in the space LineY reserved for it.
        if (line.heading != nullptr) platform.DrawText(LABEL_X - 30, y - LINE_GAP, HEADING_COLOR, line.heading);
        switch (line.kind) {
            case LINE_MUSIC: std::snprintf(value, sizeof value, "< %d%% >", settings_.music_volume); break;
            case LINE_EFFECTS: std::snprintf(value, sizeof value, "< %d%% >", settings_.effects_volume); break;
            case LINE_FULLSCREEN: std::snprintf(value, sizeof value, "%s", settings_.fullscreen ? "ON" : "OFF"); break;
            case LINE_SCALING:
                std::snprintf(value, sizeof value, "%s",
                              settings_.scaling == Scaling::SHARP ? "SHARP (WHOLE MULTIPLES)" : "FILL (LARGEST FIT)");
                break;
            case LINE_PACE:
                if (settings_.pace == FramePace::DISPLAY) {
                    std::snprintf(value, sizeof value, "MATCH DISPLAY (%d HZ)", refresh_hz_);
                } else if (DisplayPaceOffered(refresh_hz_)) {
                    std::snprintf(value, sizeof value, "AS DESIGNED");
                } else {
                    // On a display outside 59 to 61 Hz the value says why the display pace cannot
                    // be chosen.
                    std::snprintf(value, sizeof value, "AS DESIGNED; MATCH DISPLAY (NEEDS 60 HZ)");
                }
                break;
            case LINE_ASK_QUIT:
                std::snprintf(value, sizeof value, "%s", settings_.ask_before_quit ? "ON" : "OFF");
                break;
            case LINE_HITBOX:
                std::snprintf(value, sizeof value, "%s", settings_.hitbox_when_slow ? "ON" : "OFF");
                break;
            case LINE_KEY: {
                // "..." marks only the line whose binding is being captured.
                const bool waiting = capture_ == Capture::KEY && i == cursor_;
                const char* name = KeyName(settings_.bindings.keys[line.action]);
                std::snprintf(value, sizeof value, "%s", waiting ? "..." : name != nullptr ? name : "?");
                break;
            }
            case LINE_BUTTON: {
                const bool waiting = capture_ == Capture::BUTTON && i == cursor_;
                const char* name = ButtonName(settings_.bindings.pad[line.action]);
                std::snprintf(value, sizeof value, "%s", waiting ? "..." : name != nullptr ? name : "?");
                break;
            }
            // RESET CONTROLS shows only its label.
            case LINE_RESET: value[0] = '\0'; break;
            case LINE_ONLINE: std::snprintf(value, sizeof value, "%s", settings_.online_scores ? "ON" : "OFF"); break;
            case LINE_SERVER: std::snprintf(value, sizeof value, "%.40s", settings_.score_server.c_str()); break;
            case LINE_NAME:
                std::snprintf(value, sizeof value, "%.24s",
                              settings_.player_name.empty() ? "(LOGIN NAME)" : settings_.player_name.c_str());
                break;
        }
        // The cursor's line is drawn in yellow, label and value alike.
        const uint32_t color = i == cursor_ ? COLOR_YELLOW : COLOR_WHITE;
        platform.DrawText(LABEL_X, y, color, line.label);
        platform.DrawText(VALUE_X, y, color, value);
    }
    // Drawn at 552, between the list's bottom at 531 and the help line at 576.
    if (!note_.empty()) platform.DrawText(LABEL_X - 30, NOTE_Y, NOTICE_COLOR, note_.c_str());
    platform.DrawText(LABEL_X - 30, HELP_Y, COLOR_WHITE, "UP/DOWN CHOOSE  LEFT/RIGHT CHANGE  Z SELECT  X OR F1 CLOSE");
}
