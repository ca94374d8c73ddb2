// Key-name table of a standard PC keyboard and the standard gamepad layout.
#include "platform/web_keymap.h"

#include <cstring>

// WebScanCodeOf walks these rows top to bottom, so the first row with a name wins; names with no
// row, F11 among them, map to 0.
const WebKeyName WEB_KEYS[] = {
    {"Escape", KEY_ESCAPE},
    {"Digit1", 0x02}, {"Digit2", 0x03}, {"Digit3", 0x04}, {"Digit4", 0x05}, {"Digit5", 0x06},
    {"Digit6", 0x07}, {"Digit7", 0x08}, {"Digit8", 0x09}, {"Digit9", 0x0A}, {"Digit0", 0x0B},
    {"Minus", 0x0C}, {"Equal", 0x0D}, {"Backspace", 0x0E}, {"Tab", 0x0F},
    {"KeyQ", 0x10}, {"KeyW", 0x11}, {"KeyE", 0x12}, {"KeyR", 0x13}, {"KeyT", KEY_T},
    {"KeyY", 0x15}, {"KeyU", 0x16}, {"KeyI", 0x17}, {"KeyO", 0x18}, {"KeyP", KEY_P},
    {"BracketLeft", 0x1A}, {"BracketRight", 0x1B}, {"Enter", 0x1C}, {"ControlLeft", 0x1D},
    {"KeyA", 0x1E}, {"KeyS", 0x1F}, {"KeyD", 0x20}, {"KeyF", 0x21}, {"KeyG", 0x22},
    {"KeyH", 0x23}, {"KeyJ", 0x24}, {"KeyK", 0x25}, {"KeyL", 0x26},
    {"Semicolon", 0x27}, {"Quote", 0x28}, {"Backquote", 0x29}, {"ShiftLeft", 0x2A}, {"Backslash", 0x2B},
    {"KeyZ", KEY_Z}, {"KeyX", KEY_X}, {"KeyC", 0x2E}, {"KeyV", 0x2F}, {"KeyB", 0x30},
    {"KeyN", 0x31}, {"KeyM", 0x32},
    {"Comma", 0x33}, {"Period", 0x34}, {"Slash", 0x35}, {"ShiftRight", 0x36},
    {"NumpadMultiply", 0x37}, {"AltLeft", 0x38}, {"Space", 0x39}, {"CapsLock", 0x3A},
    {"F1", 0x3B}, {"F2", 0x3C}, {"F3", 0x3D}, {"F4", 0x3E}, {"F5", 0x3F},
    {"F6", 0x40}, {"F7", 0x41}, {"F8", 0x42}, {"F9", 0x43}, {"F10", 0x44},
    {"NumLock", 0x45}, {"ScrollLock", 0x46},
    {"Numpad7", 0x47}, {"Numpad8", 0x48}, {"Numpad9", 0x49}, {"NumpadSubtract", 0x4A},
    {"Numpad4", 0x4B}, {"Numpad5", 0x4C}, {"Numpad6", 0x4D}, {"NumpadAdd", 0x4E},
    {"Numpad1", 0x4F}, {"Numpad2", 0x50}, {"Numpad3", 0x51}, {"Numpad0", 0x52}, {"NumpadDecimal", 0x53},
    {"IntlBackslash", 0x56}, {"F12", 0x58},
    {"NumpadEnter", 0x9C}, {"ControlRight", 0x9D}, {"NumpadDivide", 0xB5},
    {"PrintScreen", 0xB7}, {"AltRight", 0xB8}, {"Pause", 0xC5},
    {"Home", 0xC7}, {"ArrowUp", KEY_UP}, {"PageUp", 0xC9}, {"ArrowLeft", KEY_LEFT},
    {"ArrowRight", KEY_RIGHT}, {"End", 0xCF}, {"ArrowDown", KEY_DOWN}, {"PageDown", 0xD1},
    {"Insert", 0xD2}, {"Delete", 0xD3},
    {"MetaLeft", 0xDB}, {"MetaRight", 0xDC}, {"ContextMenu", 0xDD},
};
// Derived from the array, so rows can be added without touching this count.
const int WEB_KEY_COUNT = sizeof WEB_KEYS / sizeof WEB_KEYS[0];

namespace {

// Standard-layout buttons in the window's (SDL's) order of controller buttons; -1 for LT and RT.
constexpr int kWindowButton[WEB_PAD_BUTTON_COUNT] = {
    0,  1,  2,  3,   // A, B, X, Y
    9,  10, -1, -1,  // LB, RB, LT, RT
    4,  6,  7,  8,   // Back, Start, left stick, right stick
    11, 12, 13, 14,  // D-pad up, down, left, right
    5,               // Guide
};
// Fails the build if a row is added or dropped, since WindowButtonOf and AddWebPadKeys index this
// table by every standard button.
static_assert(sizeof kWindowButton / sizeof kWindowButton[0] == WEB_PAD_BUTTON_COUNT);

// A window button paired with the snapshot slot that is set while that button is held.
struct PadPair {
    int button;  // the window's index
    uint8_t code;
};

constexpr int kDpadCount = 4;
// The four D-pad buttons, PAD_BUTTON_DPAD_FIRST and the three after it, as arrows; AddWebPadKeys
// applies these whatever the bindings say.
constexpr PadPair kDpadTable[kDpadCount] = {
    {PAD_BUTTON_DPAD_FIRST, KEY_UP},        {PAD_BUTTON_DPAD_FIRST + 1, KEY_DOWN},
    {PAD_BUTTON_DPAD_FIRST + 2, KEY_LEFT},  {PAD_BUTTON_DPAD_FIRST + 3, KEY_RIGHT},
};
static_assert(sizeof kDpadTable / sizeof kDpadTable[0] == kDpadCount);

constexpr uint8_t kKeyReload = 0x3F;    // F5
constexpr uint8_t kKeyDevTools = 0x58;  // F12

}  // namespace

uint8_t WebScanCodeOf(const char* code) {
    // strcmp on a null pointer is undefined, so a missing name returns 0 before the search.
    if (code == nullptr) {
        return 0;
    }
    for (int i = 0; i < WEB_KEY_COUNT; ++i) {
        if (std::strcmp(WEB_KEYS[i].code, code) == 0) {
            return WEB_KEYS[i].scan;
        }
    }
    return 0;
}

bool BrowserKeepsKey(uint8_t scan) { return scan == kKeyReload || scan == kKeyDevTools; }

int WindowButtonOf(int web_button) {
    // Range check first: WindowButtonOf(4) gives 9 (Back), WindowButtonOf(6) gives -1 (LT), and
    // WindowButtonOf(17) gives -1 without reading past the table.
    return web_button >= 0 && web_button < WEB_PAD_BUTTON_COUNT ? kWindowButton[web_button] : -1;
}

void AddWebPadKeys(const WebPad& pad, const Bindings& bindings, uint8_t keys[KEY_STATE_SIZE]) {
    // Pressed state by the window's button index, filled once so the D-pad and the bindings read
    // the same translation.
    bool held[PAD_BUTTON_COUNT] = {};
    for (int b = 0; b < WEB_PAD_BUTTON_COUNT; ++b) {
        const int button = kWindowButton[b];
        // Example: buttons 0x51 (bits 0, 4, 6) marks held[0] and held[9]; bit 6 is LT, whose -1 is
        // skipped.
        if (button >= 0 && ((pad.buttons >> b) & 1u)) held[button] = true;
    }
    for (const PadPair& pair : kDpadTable) {
        // Only sets to 1, so arrows already held on the keyboard stay held.
        if (held[pair.button]) keys[pair.code] = 1;
    }
    for (int action = 0; action < PAD_ACTION_COUNT; ++action) {
        const int button = bindings.pad[action];
        // An unbound action (negative) or an out-of-range binding is skipped rather than indexing
        // past held.
        if (button >= 0 && button < PAD_BUTTON_COUNT && held[button]) {
            keys[GameKeyOf(static_cast<PadAction>(action))] = 1;
        }
    }
    // Inclusive bounds: left_x -16384 holds LEFT, -16383 holds nothing; both axes may fire
    // together, giving diagonals.
    if (pad.left_x <= -WEB_PAD_DEAD_ZONE) {
        keys[KEY_LEFT] = 1;
    }
    if (pad.left_x >= WEB_PAD_DEAD_ZONE) {
        keys[KEY_RIGHT] = 1;
    }
    // Negative y is up, as the stick reports +y down.
    if (pad.left_y <= -WEB_PAD_DEAD_ZONE) {
        keys[KEY_UP] = 1;
    }
    if (pad.left_y >= WEB_PAD_DEAD_ZONE) {
        keys[KEY_DOWN] = 1;
    }
}
