// The name tables: one row per key of a standard PC keyboard and per controller button.
#include "platform/key_names.h"

#include "platform/bindings.h"
#include "platform/platform.h"

namespace {

// One row pairs a scan code with the name used in the settings file and on screen.
struct KeyNameRow {
    uint8_t code;
    const char* name;
};

// Both lookups scan this table in order and take the first match, so each code and each name
// appears once. Codes left out, for example 0x54 or 0x55, have no name and cannot be read back
// from a settings file.
constexpr KeyNameRow kKeyNames[] = {
    {KEY_ESCAPE, "Escape"},
    {0x02, "1"}, {0x03, "2"}, {0x04, "3"}, {0x05, "4"}, {0x06, "5"},
    {0x07, "6"}, {0x08, "7"}, {0x09, "8"}, {0x0A, "9"}, {0x0B, "0"},
    {0x0C, "Minus"}, {0x0D, "Equals"}, {0x0E, "Backspace"}, {0x0F, "Tab"},
    {0x10, "Q"}, {0x11, "W"}, {0x12, "E"}, {0x13, "R"}, {KEY_T, "T"},
    {0x15, "Y"}, {0x16, "U"}, {0x17, "I"}, {0x18, "O"}, {KEY_P, "P"},
    {0x1A, "Left Bracket"}, {0x1B, "Right Bracket"}, {0x1C, "Enter"}, {0x1D, "Left Ctrl"},
    {0x1E, "A"}, {0x1F, "S"}, {0x20, "D"}, {0x21, "F"}, {0x22, "G"},
    {0x23, "H"}, {0x24, "J"}, {0x25, "K"}, {0x26, "L"},
    {0x27, "Semicolon"}, {0x28, "Apostrophe"}, {0x29, "Grave"}, {0x2A, "Left Shift"}, {0x2B, "Backslash"},
    {KEY_Z, "Z"}, {KEY_X, "X"}, {0x2E, "C"}, {0x2F, "V"}, {0x30, "B"}, {0x31, "N"}, {0x32, "M"},
    {0x33, "Comma"}, {0x34, "Period"}, {0x35, "Slash"}, {0x36, "Right Shift"},
    {0x37, "Keypad *"}, {KEY_LEFT_ALT, "Left Alt"}, {0x39, "Space"}, {0x3A, "Caps Lock"},
    {KEY_SETTINGS, "F1"}, {0x3C, "F2"}, {0x3D, "F3"}, {0x3E, "F4"}, {0x3F, "F5"},
    {0x40, "F6"}, {0x41, "F7"}, {0x42, "F8"}, {0x43, "F9"}, {0x44, "F10"},
    {0x45, "Num Lock"}, {0x46, "Scroll Lock"},
    {0x47, "Keypad 7"}, {0x48, "Keypad 8"}, {0x49, "Keypad 9"}, {0x4A, "Keypad -"},
    {0x4B, "Keypad 4"}, {0x4C, "Keypad 5"}, {0x4D, "Keypad 6"}, {0x4E, "Keypad +"},
    {0x4F, "Keypad 1"}, {0x50, "Keypad 2"}, {0x51, "Keypad 3"}, {0x52, "Keypad 0"}, {0x53, "Keypad ."},
    {0x56, "Less Than"}, {KEY_F11, "F11"}, {KEY_F12, "F12"},
    {0x9C, "Keypad Enter"}, {0x9D, "Right Ctrl"}, {0xB5, "Keypad /"},
    {0xB7, "Print Screen"}, {KEY_RIGHT_ALT, "Right Alt"}, {0xC5, "Pause"},
    {0xC7, "Home"}, {KEY_UP, "Up"}, {0xC9, "Page Up"}, {KEY_LEFT, "Left"}, {KEY_RIGHT, "Right"},
    {0xCF, "End"}, {KEY_DOWN, "Down"}, {0xD1, "Page Down"}, {0xD2, "Insert"}, {0xD3, "Delete"},
    {0xDB, "Left Super"}, {0xDC, "Right Super"}, {0xDD, "Menu"},
};

// The index is the button number in the order bindings.h gives. The D-pad names therefore start at
// index 11, PAD_BUTTON_DPAD_FIRST.
constexpr const char* kButtonNames[] = {
    "A", "B", "X", "Y", "Back", "Guide", "Start", "Left Stick", "Right Stick",
    "Left Shoulder", "Right Shoulder", "D-pad Up", "D-pad Down", "D-pad Left", "D-pad Right",
};
// This keeps the table and the count in step, so ButtonName's range check can never read past the
// array.
static_assert(sizeof kButtonNames / sizeof kButtonNames[0] == PAD_BUTTON_COUNT, "one name per button");

}  // namespace

// This is a linear search over the roughly hundred rows. Any code missing from the table yields
// nullptr, which callers must test before they print.
const char* KeyName(uint8_t code) {
    for (const KeyNameRow& row : kKeyNames) {
        if (row.code == code) return row.name;
    }
    return nullptr;
}

// The match is exact and case-sensitive: "Z" gives KEY_Z, while "z" or " Z" fails. On failure,
// code is left as it was.
bool KeyByName(const std::string& name, uint8_t& code) {
    for (const KeyNameRow& row : kKeyNames) {
        if (name == row.name) {
            code = row.code;
            return true;
        }
    }
    return false;
}

const char* ButtonName(int button) {
    // Negative numbers fail the range check too, so any int is accepted.
    return button >= 0 && button < PAD_BUTTON_COUNT ? kButtonNames[button] : nullptr;
}

// "D-pad Up" yields 11. On failure, button is left unchanged, as in KeyByName.
bool ButtonByName(const std::string& name, int& button) {
    for (int i = 0; i < PAD_BUTTON_COUNT; ++i) {
        if (name == kButtonNames[i]) {
            button = i;
            return true;
        }
    }
    return false;
}
