// Snapshots: the whole game state at the end of a pass as versioned text, and putting it back.
#pragma once

#include <cstdint>
#include <string>

constexpr int SNAPSHOT_FORMAT = 1;

// Every global the next passes read, every object of the five lists in list order with its leaf
// class and all its fields (doubles as their exact bits), the random stream with its draw count,
// and the pass it was taken after. Ends with the state digest and an "end" line.
std::string TakeSnapshot(int64_t pass);

// Puts a snapshot's state back, whole or not at all: on false (with a one-line reason) the game is
// as it was. The restored objects must give the digest the snapshot was taken with.
bool RestoreSnapshot(const std::string& text, int64_t& pass, std::string& error);
