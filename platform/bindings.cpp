// Default bindings, reserved keys and rebinding with swap.
#include "platform/bindings.h"

#include <cstring>

#include "platform/key_names.h"
#include "platform/platform.h"

namespace {

// game_key is the code the game reads, default_key is the physical key bound at first, and name is
// what the menu shows.
struct ActionRow {
    uint8_t game_key;
    uint8_t default_key;
    const char* name;
};

// Rows follow KeyAction order, because GameKeyOf, ActionName and DefaultBindings index this table
// by action.
constexpr ActionRow kActions[] = {
    {KEY_UP, KEY_UP, "UP"},
    {KEY_DOWN, KEY_DOWN, "DOWN"},
    {KEY_LEFT, KEY_LEFT, "LEFT"},
    {KEY_RIGHT, KEY_RIGHT, "RIGHT"},
    {KEY_Z, KEY_Z, "FIRE"},
    {KEY_X, KEY_X, "SLOW"},
    {KEY_P, KEY_P, "PAUSE"},
    {KEY_T, KEY_T, "BACK TO MENU"},
};
static_assert(sizeof kActions / sizeof kActions[0] == KEY_ACTION_COUNT, "one row per key action");

// Buttons in SDL's order: A 0, B 1, Back 4, Guide 5, Start 6.
constexpr int BUTTON_A = 0, BUTTON_B = 1, BUTTON_BACK = 4, BUTTON_GUIDE = 5, BUTTON_START = 6;

struct PadRow {
    uint8_t game_key;
    int default_button;
    const char* name;
};

// Only the four buttons are rebindable here; pad directions have no row.
constexpr PadRow kPadActions[] = {
    {KEY_Z, BUTTON_A, "FIRE"},
    {KEY_X, BUTTON_B, "SLOW"},
    {KEY_P, BUTTON_START, "PAUSE"},
    {KEY_T, BUTTON_BACK, "BACK TO MENU"},
};
static_assert(sizeof kPadActions / sizeof kPadActions[0] == PAD_ACTION_COUNT, "one row per pad action");

}  // namespace

Bindings DefaultBindings() {
    Bindings bindings{};
    for (int i = 0; i < KEY_ACTION_COUNT; ++i) bindings.keys[i] = kActions[i].default_key;
    for (int i = 0; i < PAD_ACTION_COUNT; ++i) bindings.pad[i] = static_cast<uint8_t>(kPadActions[i].default_button);
    return bindings;
}

uint8_t GameKeyOf(KeyAction action) { return kActions[action].game_key; }
uint8_t GameKeyOf(PadAction action) { return kPadActions[action].game_key; }

// Turns physical key states into the game's keys. Suppose FIRE is bound to C: pressing C sets
// keys[KEY_Z]. Escape passes through unchanged and every other game key starts at zero. `physical`
// must be indexable by every bound code.
void ApplyBindings(const Bindings& bindings, const uint8_t physical[], uint8_t keys[]) {
    std::memset(keys, 0, KEY_STATE_SIZE);
    keys[KEY_ESCAPE] = physical[KEY_ESCAPE];
    for (int i = 0; i < KEY_ACTION_COUNT; ++i) {
        if (physical[bindings.keys[i]] != 0) keys[kActions[i].game_key] = 1;
    }
}
const char* ActionName(KeyAction action) { return kActions[action].name; }
const char* PadActionName(PadAction action) { return kPadActions[action].name; }

// Reserved codes are Escape, F11, F12, the settings key, both Alt keys and any code without a
// name.
bool IsReservedKey(uint8_t code) {
    return code == KEY_ESCAPE || code == KEY_F11 || code == KEY_F12 || code == KEY_SETTINGS ||
           code == KEY_LEFT_ALT || code == KEY_RIGHT_ALT || KeyName(code) == nullptr;
}

// Refuses buttons out of range, Guide, and every button from the first d-pad button up.
bool IsReservedButton(int button) {
    return button < 0 || button >= PAD_BUTTON_COUNT || button == BUTTON_GUIDE || button >= PAD_BUTTON_DPAD_FIRST;
}

// Swaps on conflict so that no two actions share a key. With FIRE on Z and SLOW on X, binding FIRE
// to X moves SLOW to Z. A reserved code returns false and leaves the bindings as they were.
bool RebindKey(Bindings& bindings, KeyAction action, uint8_t code) {
    if (IsReservedKey(code)) return false;
    for (uint8_t& other : bindings.keys) {
        if (other == code) other = bindings.keys[action];
    }
    bindings.keys[action] = code;
    return true;
}

bool RebindButton(Bindings& bindings, PadAction action, int button) {
    if (IsReservedButton(button)) return false;
    for (uint8_t& other : bindings.pad) {
        if (other == button) other = bindings.pad[action];
    }
    bindings.pad[action] = static_cast<uint8_t>(button);
    return true;
}

// Checks every pair once, so a loaded set is refused if any entry is reserved or any two actions
// share a key or button.
bool BindingsValid(const Bindings& bindings) {
    for (int i = 0; i < KEY_ACTION_COUNT; ++i) {
        if (IsReservedKey(bindings.keys[i])) return false;
        for (int j = 0; j < i; ++j) {
            if (bindings.keys[i] == bindings.keys[j]) return false;
        }
    }
    for (int i = 0; i < PAD_ACTION_COUNT; ++i) {
        if (IsReservedButton(bindings.pad[i])) return false;
        for (int j = 0; j < i; ++j) {
            if (bindings.pad[i] == bindings.pad[j]) return false;
        }
    }
    return true;
}
