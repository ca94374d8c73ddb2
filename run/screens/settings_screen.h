// The settings screen: sound levels, picture, frame pace, the key and button bindings and the
// window's own aids (the quit question, the hitbox marker).
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "run/setup/settings.h"

// What the screen understands; the keys behind them are chosen by whoever drives it.
enum class ScreenInput { UP, DOWN, LEFT, RIGHT, ENTER, CLOSE };

// What an input did.
enum class ScreenResult { NONE, CHANGED, CLOSED };

// The display pace is offered only on a display of about 60 Hz, where it runs the game 2 % fast.
constexpr int DISPLAY_PACE_MIN_HZ = 59;
constexpr int DISPLAY_PACE_MAX_HZ = 61;
bool DisplayPaceOffered(int refresh_hz);

class SettingsScreen {
public:
    // Starts on the first line with a copy of the settings; refresh_hz decides the pace line.
    void Open(const Settings& settings, int refresh_hz);
    const Settings& settings() const { return settings_; }

    ScreenResult Handle(ScreenInput input);
    // A tap at the picture's point (x, y): on another line it moves the cursor there; on the
    // cursor's line it changes the value as Enter does, or lowers it on the value's "<".
    ScreenResult Tap(int x, int y);
    // While a binding line waits for its new key or button: the next press goes to Capture*.
    bool CapturingKey() const { return capture_ == Capture::KEY; }
    bool CapturingButton() const { return capture_ == Capture::BUTTON; }
    ScreenResult CaptureKey(uint8_t code);
    ScreenResult CaptureButton(int button);
    // Leaves a capture with the binding as it was.
    void CancelCapture();

    // True when the last change was to the effects level, so that a sample can be played.
    bool EffectsChanged() const { return effects_changed_; }

    void Draw(Platform& platform) const;
    int cursor() const { return cursor_; }

private:
    enum class Capture { NONE, KEY, BUTTON };

    ScreenResult Change(int direction);
    // The line drawn at the picture's height y, or -1.
    static int LineAt(int y);

    Settings settings_;
    int refresh_hz_ = 0;
    int cursor_ = 0;
    Capture capture_ = Capture::NONE;
    bool effects_changed_ = false;
    bool reset_asked_ = false;  // RESET CONTROLS was chosen once; the next Enter resets
    std::string note_;  // one line under the list: why a key was refused, ...
};
