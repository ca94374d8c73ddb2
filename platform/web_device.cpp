// Settings applied to the page, and the page's keys and pads turned into the game's snapshot.
#include "platform/web_device.h"

#include "platform/web_js.h"
#include "platform/web_keymap.h"
#include "platform/web_screen.h"

void WebDevice::SetVolumes(int music_percent, int effects_percent) { web_set_volumes(music_percent, effects_percent); }

void WebDevice::SetFullscreen(bool on) { web_set_fullscreen(on ? 1 : 0); }

bool WebDevice::Fullscreen() { return web_fullscreen() != 0; }

void WebDevice::SetFillScaling(bool fill) { SetPageFill(fill); }

int WebDevice::RefreshRate() { return web_refresh_rate(); }

bool WebDevice::TakeKeyPress(uint8_t& code) {
    const int next = web_take_key_press();
    // 0 means no press is left. Values outside 1 to KEY_STATE_SIZE - 1 are refused because the
    // code indexes a key snapshot.
    if (next <= 0 || next >= KEY_STATE_SIZE) return false;
    code = static_cast<uint8_t>(next);
    return true;
}

bool WebDevice::TakeButtonPress(int& button) {
    if (button_presses_.empty()) return false;
    button = button_presses_.front();
    button_presses_.pop_front();
    return true;
}

void WebDevice::SetTouchScreen(TouchScreen screen) {
    // The page is called only when the screen changes, so repeating the same value costs nothing.
    if (screen != touch_screen_) web_touch_screen(static_cast<int>(screen));
    touch_screen_ = screen;
}

bool WebDevice::TakeTap(Tap& tap) {
    int32_t taken[3] = {};
    // The page fills x, y and the back-button flag, and returns 0 when no tap waits.
    if (web_take_tap(taken) == 0) return false;
    tap.x = taken[0];
    tap.y = taken[1];
    tap.back = taken[2] != 0;
    return true;
}

void WebDevice::Read(uint8_t keys[KEY_STATE_SIZE]) {
    uint8_t physical[KEY_STATE_SIZE];
    web_read_keys(physical);
    // The keys go through the bindings first; pads and touch then only add to the result.
    ApplyBindings(bindings_, physical, keys);
    int32_t pads[kMaxPads * 3];
    const int count = web_read_pads(pads, kMaxPads);
    for (int i = 0; i < kMaxPads; ++i) {
        // A pad beyond count reads as no buttons, which resets its remembered state, so its held
        // buttons count as new presses when it returns.
        const uint32_t buttons = i < count ? static_cast<uint32_t>(pads[i * 3]) : 0;
        // These are the bits set now that were clear at the last read: 0b0101 then 0b0110 gives
        // 0b0010.
        const uint32_t went_down = buttons & ~pad_buttons_[i];
        pad_buttons_[i] = buttons;
        for (int b = 0; b < WEB_PAD_BUTTON_COUNT; ++b) {
            const int button = WindowButtonOf(b);
            // Buttons with no window button (negative) are left out of the queue.
            if (button < 0 || ((went_down >> b) & 1u) == 0) continue;
            if (button_presses_.size() == kPressQueueSize) button_presses_.pop_front();
            button_presses_.push_back(button);
        }
        if (i < count) AddWebPadKeys({buttons, pads[i * 3 + 1], pads[i * 3 + 2]}, bindings_, keys);
    }
    // The finger's keys are the game's own, whatever the player bound: no binding is in between.
    const int touch = web_read_touch();
    for (int i = 0; i < TOUCH_KEY_COUNT; ++i) {
        // Touch only sets keys; it never clears one already set by keys or pads.
        if ((touch >> i) & 1) keys[TOUCH_KEYS[i]] = 1;
    }
}
