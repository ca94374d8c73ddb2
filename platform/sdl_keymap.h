// Translation of SDL keyboard and game-controller state into the game's scan-code snapshot.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/bindings.h"
#include "platform/platform.h"

// The scan code of an SDL key, or 0 when the snapshot has no place for it. F11 has none:
// it belongs to the platform (fullscreen).
uint8_t ScanCodeOf(SDL_Scancode scancode);

// Sets the snapshot byte of every key held in an SDL keyboard state (as SDL_GetKeyboardState
// returns it); never clears one. Enter is left out while Alt is held, Alt+Enter being the
// platform's fullscreen key.
void AddKeyboardKeys(const Uint8* sdl_state, int sdl_state_size, uint8_t keys[KEY_STATE_SIZE]);

// What one controller holds: its buttons and its left stick (-32768 ... 32767, +y down).
struct PadState {
    bool buttons[SDL_CONTROLLER_BUTTON_MAX];
    int left_x;
    int left_y;
};

// Half of full scale: a resting or slightly worn stick never moves the ship.
constexpr int PAD_STICK_DEAD_ZONE = 16384;

// D-pad and stick as the arrows, the bound buttons as their game keys (by default A as Z, B as X,
// Start as P, Back as T); sets, never clears.
void AddPadKeys(const PadState& pad, const Bindings& bindings, uint8_t keys[KEY_STATE_SIZE]);
inline void AddPadKeys(const PadState& pad, uint8_t keys[KEY_STATE_SIZE]) { AddPadKeys(pad, DefaultBindings(), keys); }
