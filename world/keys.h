// The two keyboard snapshots and the three key tests built on them.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern uint8_t key_prev[KEY_STATE_SIZE];
extern uint8_t key_now[KEY_STATE_SIZE];

// Moves this frame's snapshot to key_prev and takes a new one.
void ReadKeys();

// Up in the previous snapshot, down in this one: a press acts once, however long it is held.
bool KeyPressed(uint8_t code);
// Down in this snapshot.
bool KeyHeld(uint8_t code);
// Down in either snapshot: acts while held and once more after release.
bool KeyDown(uint8_t code);
