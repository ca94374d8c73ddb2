// Key presses and taps for the replay screens, whatever keys the game itself is bound to.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/device.h"
#include "platform/platform.h"

class ScreenKeys {
public:
    // Presses already waiting are dropped: they were meant for the screen before.
    // A touch screen shows these screens whole, and a touch is a tap.
    explicit ScreenKeys(Platform& window);
    // Once a frame after the message pump: the window's queue of presses when it has one, else
    // keys that went down since the last poll; and the taps since the last poll.
    void Poll();
    bool Pressed(uint8_t code) const { return pressed_[code]; }
    bool AnyPressed() const;
    const std::vector<Tap>& taps() const { return taps_; }

private:
    static constexpr size_t kMaxTaps = 8;
    Platform& window_;
    uint8_t before_[KEY_STATE_SIZE] = {};
    bool pressed_[KEY_STATE_SIZE] = {};
    std::vector<Tap> taps_;
};
