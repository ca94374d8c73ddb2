// The practice assists the game itself reads while a practice run is under way: invincibility that
// counts hits instead of taking lives, and the stage frames of those hits.
#pragma once

#include <vector>

// Hits take no life while this is set; each is noted in practice_hits instead. Off outside a
// practice run; a replay of one sets it from its header before its first pass.
extern bool practice_invincible;
// The stage frame of each hit taken under invincibility, oldest first. At most one hit every
// INVINCIBLE_FRAMES passes, so a stage holds a few dozen.
extern std::vector<int> practice_hits;

// Invincibility off, no hits noted.
void EndPracticeAssists();
