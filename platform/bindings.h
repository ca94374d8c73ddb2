// Which physical key or controller button stands for each of the game's keys.
#pragma once

#include <cstdint>

// The game keys a player may move to other physical keys. Escape is not among them: it always quits.
enum KeyAction : int {
    ACTION_UP,
    ACTION_DOWN,
    ACTION_LEFT,
    ACTION_RIGHT,
    ACTION_FIRE,
    ACTION_SLOW,
    ACTION_PAUSE,
    ACTION_BACK,
};
constexpr int KEY_ACTION_COUNT = 8;

// Controller buttons that can be rebound; movement stays on the D-pad and the left stick.
enum PadAction : int {
    PAD_ACTION_FIRE,
    PAD_ACTION_SLOW,
    PAD_ACTION_PAUSE,
    PAD_ACTION_BACK,
};
constexpr int PAD_ACTION_COUNT = 4;

// Controller buttons in SDL's order (A, B, X, Y, Back, Guide, Start, sticks, shoulders, D-pad).
constexpr int PAD_BUTTON_COUNT = 15;
constexpr int PAD_BUTTON_DPAD_FIRST = 11;

struct Bindings {
    uint8_t keys[KEY_ACTION_COUNT];  // a scan code per action
    uint8_t pad[PAD_ACTION_COUNT];   // a button index per pad action
};

// Arrows, Z, X, P and T; A, B, Start and Back.
Bindings DefaultBindings();

// The game's own scan code that a key action produces in the snapshot.
uint8_t GameKeyOf(KeyAction action);
// The line a player reads: "UP", "FIRE", ...
const char* ActionName(KeyAction action);
const char* PadActionName(PadAction action);

// Escape, F11, F12, the settings key and the Alt keys belong to the program, not to the game.
bool IsReservedKey(uint8_t code);
// The D-pad moves the ship and the Guide button belongs to the system.
bool IsReservedButton(int button);

// Binds the action to code. A key already bound to another action is swapped onto it, so no
// key ever stands for two actions. False, leaving bindings as they were, for a reserved key.
bool RebindKey(Bindings& bindings, KeyAction action, uint8_t code);
bool RebindButton(Bindings& bindings, PadAction action, int button);

// The game's snapshot from the physical one (both indexed by scan code): each action's key
// held sets the action's game key, Escape passes through, every other key is dropped.
void ApplyBindings(const Bindings& bindings, const uint8_t physical[], uint8_t keys[]);
// The game key a pad action produces: FIRE Z, SLOW X, PAUSE P, BACK T.
uint8_t GameKeyOf(PadAction action);

// True when no key or button is bound twice and none is reserved.
bool BindingsValid(const Bindings& bindings);
