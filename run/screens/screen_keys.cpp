// Screen key presses from the device's queue or from the key state.
#include "run/screens/screen_keys.h"

#include <algorithm>
#include <cstring>

#include "platform/device.h"

ScreenKeys::ScreenKeys(Platform& window) : window_(window) {
    if (Device* device = window_.GetDevice()) device->SetTouchScreen(TouchScreen::WHOLE);
    Poll();
}

void ScreenKeys::Poll() {
    std::fill(pressed_, pressed_ + KEY_STATE_SIZE, false);
    taps_.clear();
    if (Device* device = window_.GetDevice()) {
        uint8_t code = 0;
        while (device->TakeKeyPress(code)) pressed_[code] = true;
        // A burst of taps in one frame is cut short: a screen acts on a few at most.
        Tap tap;
        while (device->TakeTap(tap)) {
            if (taps_.size() < kMaxTaps) taps_.push_back(tap);
        }
        return;
    }
    uint8_t now[KEY_STATE_SIZE];
    window_.ReadKeyState(now);
    for (int i = 0; i < KEY_STATE_SIZE; ++i) pressed_[i] = now[i] != 0 && before_[i] == 0;
    std::memcpy(before_, now, sizeof now);
}

bool ScreenKeys::AnyPressed() const { return std::any_of(pressed_, pressed_ + KEY_STATE_SIZE, [](bool p) { return p; }); }
