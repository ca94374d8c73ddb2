// Keyboard snapshots and key tests.
#include "world/keys.h"

#include <cstring>

uint8_t key_prev[KEY_STATE_SIZE];
uint8_t key_now[KEY_STATE_SIZE];

namespace {
// Packs both snapshots as 2 × key_prev + key_now; with 0/1 bytes, 1 is a fresh press and odd means
// down now.
int KeyBits(uint8_t code) { return 2 * key_prev[code] + key_now[code]; }
}  // namespace

void ReadKeys() {
    // Copied before reading, so key_prev holds last frame's state.
    std::memcpy(key_prev, key_now, sizeof key_now);
    Plat().ReadKeyState(key_now);
}

bool KeyPressed(uint8_t code) { return KeyBits(code) == 1; }

bool KeyHeld(uint8_t code) { return KeyBits(code) % 2 == 1; }

bool KeyDown(uint8_t code) { return KeyBits(code) != 0; }
