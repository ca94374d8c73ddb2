// The game's single MT19937 random stream and the draws built on it.
#pragma once

#include <cstdint>

// Standard MT19937 seeding; also the restart point of tests.
void InitRandom(uint32_t seed);
// Seeds from the calendar clock, or from the seed set by SetSeedOverride.
void SeedRandom();
void SetSeedOverride(uint32_t seed);
void ClearSeedOverride();
// The seed SeedRandom used last.
uint32_t LastSeed();

uint32_t Rand32();
double RandUnit();                         // [0, 1], both ends included
double RandRange(double low, double high);
int RandBool();
int RandInt(int low, int high);            // low <= high, both reachable

// The derived draws as functions of their raw input, so their edges can be checked directly.
double UnitFromRaw(uint32_t raw);
int BoolFromUnit(double u);
int IntFromUnit(double u, int low, int high);

// Rand32 calls since program start (seeding does not count).
uint64_t RandDrawCount();

// Everything the stream's next draws and its counters depend on, for saving a game in the middle.
constexpr int RANDOM_STATE_WORDS = 624;
struct RandomState {
    uint32_t words[RANDOM_STATE_WORDS];
    int index;  // 0 ... RANDOM_STATE_WORDS, or RANDOM_STATE_WORDS + 1 before any seeding
    uint64_t draws;
    uint32_t last_seed;
};
RandomState SaveRandomState();
void RestoreRandomState(const RandomState& state);
// The stream as at program load: unseeded, nothing drawn. A later session in the same process
// (the page runs one after another) must count its draws from its own start, as a replay of it
// from the seed will.
void ResetRandom();
