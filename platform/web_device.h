// The page's side of the player's settings: volumes, fullscreen, scaling, the display pace, key and
// button bindings, and the presses the settings and replay screens read.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/bindings.h"
#include "platform/device.h"
#include "platform/platform.h"

class WebDevice final : public Device {
public:
    void SetVolumes(int music_percent, int effects_percent) override;
    void SetFullscreen(bool on) override;
    bool Fullscreen() override;
    void SetFillScaling(bool fill) override;
    // Measured from the page's animation frames when it opened; 0 until then.
    int RefreshRate() override;
    // The display pace: each picture waits for the page's next animation frame.
    bool SetVsync(bool on) override {
        vsync_ = on;
        return true;
    }
    bool Vsync() const { return vsync_; }
    void SetBindings(const Bindings& bindings) override { bindings_ = bindings; }
    bool TakeKeyPress(uint8_t& code) override;
    bool TakeButtonPress(int& button) override;
    // The browser maps standard gamepads itself: there is no mapping file to read.
    bool LoadControllerMappings(const std::string&) override { return true; }
    // The page has no screenshot key: F12 is the browser's.
    void SetScreenshotFolder(const std::string&) override {}
    void SetTouchScreen(TouchScreen screen) override;
    bool TakeTap(Tap& tap) override;

    // The game's snapshot from the page's keys, pads and a steering finger, the keys and pads
    // under the bindings; notes the buttons that went down since the last read, for TakeButtonPress.
    void Read(uint8_t keys[KEY_STATE_SIZE]);

private:
    static constexpr int kMaxPads = 4;
    // Presses beyond this many unread are dropped, oldest first, as in the window.
    static constexpr size_t kPressQueueSize = 64;

    Bindings bindings_ = DefaultBindings();
    bool vsync_ = false;
    TouchScreen touch_screen_ = TouchScreen::WHOLE;
    uint32_t pad_buttons_[kMaxPads] = {};
    std::deque<int> button_presses_;
};
