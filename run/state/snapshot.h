// Snapshots: the whole game state at the end of a pass as versioned text, and putting it back.
#pragma once

#include <cstdint>
#include <string>

constexpr int SNAPSHOT_FORMAT = 2;

// Format 1 ended with the state digest, which covers the objects only; format 2 adds a check over
// the whole text before it. Both are read.
// Every global the next passes read, every object of the five lists in list order with its leaf
// class and all its fields (doubles as their exact bits), the random stream with its draw count,
// and the pass it was taken after. Ends with the state digest, the check and an "end" line.
std::string TakeSnapshot(int64_t pass);

// Puts a snapshot's state back, whole or not at all: on false (with a one-line reason naming the
// line) the game is as it was. Only a state the game can safely run is restored: every number
// finite and within what the game itself makes (run/state/snapshot_limits.h), every sub-emitter's bullet
// its own and one the bullet walk cannot delete under it. The restored objects must give the
// digest, and the whole text the check, they were saved with. The best scores in a snapshot are
// the recorder's, not the player's: they are checked but never put back.
bool RestoreSnapshot(const std::string& text, int64_t& pass, std::string& error);
