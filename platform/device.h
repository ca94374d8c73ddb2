// What only a real window, keyboard and sound card offer: the settings a player changes, key
// capture for rebinding, screenshots. The headless backend has none of it (Platform::GetDevice is null).
#pragma once

#include <cstdint>
#include <string>

#include "platform/bindings.h"

// What a touch screen shows and does (the page on a phone). WHOLE: the whole picture, a touch is
// a tap; FIELD: a run stands (paused, ended), a narrow screen may show its field alone, a touch is
// a tap; STEERING: the run is in play, a finger steers the ship and fires.
enum class TouchScreen : uint8_t { WHOLE, FIELD, STEERING };

// A tap on a touch screen, in the picture's coordinates (800 x 600), or the page's back button.
struct Tap {
    int x = 0;
    int y = 0;
    bool back = false;
};

class Device {
public:
    virtual ~Device() = default;

    // Music and effects levels, 0 ... 100 percent, through the mixer at once.
    virtual void SetVolumes(int music_percent, int effects_percent) = 0;

    virtual void SetFullscreen(bool on) = 0;
    // F11 and Alt+Enter toggle it too, so the window is asked.
    virtual bool Fullscreen() = 0;
    // Sharp: whole multiples where they fill the screen well; fill: the largest fit.
    virtual void SetFillScaling(bool fill) = 0;
    // The refresh rate of the window's display in Hz, 0 when it does not say.
    virtual int RefreshRate() = 0;
    // Presentation waits for the display's refresh. False when the renderer cannot.
    virtual bool SetVsync(bool on) = 0;

    virtual void SetBindings(const Bindings& bindings) = 0;
    // Key presses (scan codes, auto-repeat left out) and controller button presses since the last
    // call, oldest first, one per call; false when there is none left. Read only by the settings
    // screen and the keys around the game; the game's snapshot is unaffected.
    virtual bool TakeKeyPress(uint8_t& code) = 0;
    virtual bool TakeButtonPress(int& button) = 0;

    // Adds controller mappings in SDL's gamecontrollerdb.txt format. False, after one line on
    // stderr, when the file exists but cannot be used; a missing file is no error.
    virtual bool LoadControllerMappings(const std::string& path) = 0;
    // F12 saves the picture as a PNG in this folder (created when needed).
    virtual void SetScreenshotFolder(const std::string& folder) = 0;
    // True once after F12 saved a picture, so the window can say so.
    virtual bool TakeScreenshotSaved() { return false; }
    // True once after the window lost the keyboard focus.
    virtual bool TakeFocusLost() { return false; }

    // A touch screen: while steering, a finger's motion is turned into the game's keys by the
    // backend; elsewhere a touch is a tap, for the screens to choose by. Devices without one keep
    // the defaults.
    virtual void SetTouchScreen(TouchScreen) {}
    // Taps since the last call, oldest first, one per call; false when there is none left.
    virtual bool TakeTap(Tap&) { return false; }
    // Whether the key with this scan code is held now, whatever it is bound to (practice's rewind).
    virtual bool KeyHeld(uint8_t) { return false; }
};
