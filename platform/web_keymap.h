// Translation of the browser's key names (KeyboardEvent.code) and standard-mapping gamepads into
// the game's scan-code snapshot.
#pragma once

#include <cstdint>

#include "platform/bindings.h"
#include "platform/platform.h"

struct WebKeyName {
    const char* code;  // KeyboardEvent.code
    uint8_t scan;
};

// The keyboard table, one row per key, the same keys the window knows. F11 has no row: the
// browser's own fullscreen key.
extern const WebKeyName WEB_KEYS[];
extern const int WEB_KEY_COUNT;

// The scan code of a KeyboardEvent.code, or 0 when the snapshot has no place for it.
uint8_t WebScanCodeOf(const char* code);
// The browser's own keys, whose action the page leaves alone: reload (F5) and the developer tools
// (F12). Every other key may be the game's, a bound one, F1 or a replay screen's, so the page keeps
// its browser action (scrolling, find-as-you-type, help) from happening.
bool BrowserKeepsKey(uint8_t scan);

// One gamepad in the standard mapping: a bit per button (bit i = buttons[i]) and the left stick,
// -32768 ... 32767 with +y down, as the window's controllers report it.
struct WebPad {
    uint32_t buttons;
    int left_x;
    int left_y;
};

// Half of full scale, as in the window: a resting or slightly worn stick never moves the ship.
constexpr int WEB_PAD_DEAD_ZONE = 16384;

// Buttons of the standard layout, Guide (16) the last.
constexpr int WEB_PAD_BUTTON_COUNT = 17;
// The window's index of a standard-layout button (SDL's order, as the bindings count buttons), or
// -1 for the triggers, which the window's controllers report as axes.
int WindowButtonOf(int web_button);

// D-pad and stick as the arrows, the bound buttons as their game keys (by default A as Z, B as X,
// Start as P, Back as T); sets, never clears.
void AddWebPadKeys(const WebPad& pad, const Bindings& bindings, uint8_t keys[KEY_STATE_SIZE]);
inline void AddWebPadKeys(const WebPad& pad, uint8_t keys[KEY_STATE_SIZE]) {
    AddWebPadKeys(pad, DefaultBindings(), keys);
}
