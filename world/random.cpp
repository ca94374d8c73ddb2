// MT19937 with the game's unit, range, coin and integer draws.
#include "world/random.h"

#include <ctime>

namespace {
constexpr int MT_N = RANDOM_STATE_WORDS;
constexpr int MT_M = 397;
// One past MT_N, so a stream that was never seeded can be told from one whose block is used up
// (index MT_N).
constexpr int UNSEEDED = MT_N + 1;
constexpr uint32_t MATRIX_A = 0x9908B0DFu;
constexpr uint32_t UPPER = 0x80000000u;
constexpr uint32_t LOWER = 0x7FFFFFFFu;
// The double nearest 1/4294967295, so the largest draw maps to exactly 1.0.
constexpr double UNIT_SCALE = 2.3283064370807974e-10;

uint32_t mt_state[MT_N];
int mt_index = UNSEEDED;
uint64_t draw_count = 0;
bool has_seed_override = false;
uint32_t seed_override = 0;
uint32_t last_seed = 0;

uint32_t Twist(uint32_t a, uint32_t b, uint32_t far) {
    uint32_t y = (a & UPPER) | (b & LOWER);
    return far ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
}

void Regenerate() {
    // A draw before any seeding falls back to the standard default seed 5489.
    if (mt_index == UNSEEDED) InitRandom(5489u);
    int k = 0;
    // The three loops split the ring of words so that k + MT_M wraps without a modulo. The last
    // word pairs with word 0.
    for (; k < MT_N - MT_M; ++k) mt_state[k] = Twist(mt_state[k], mt_state[k + 1], mt_state[k + MT_M]);
    for (; k < MT_N - 1; ++k) mt_state[k] = Twist(mt_state[k], mt_state[k + 1], mt_state[k + MT_M - MT_N]);
    mt_state[MT_N - 1] = Twist(mt_state[MT_N - 1], mt_state[0], mt_state[MT_M - 1]);
    mt_index = 0;
}
}  // namespace

void InitRandom(uint32_t seed) {
    mt_state[0] = seed;
    for (uint32_t i = 1; i < MT_N; ++i) {
        mt_state[i] = 1812433253u * (mt_state[i - 1] ^ (mt_state[i - 1] >> 30)) + i;
    }
    // Marks the block as used up, so the first Rand32 after seeding regenerates it.
    mt_index = MT_N;
    last_seed = seed;
}

void SeedRandom() {
    InitRandom(has_seed_override ? seed_override : static_cast<uint32_t>(std::time(nullptr)));
}

void SetSeedOverride(uint32_t seed) {
    has_seed_override = true;
    seed_override = seed;
}

void ClearSeedOverride() { has_seed_override = false; }

uint32_t LastSeed() { return last_seed; }

uint32_t Rand32() {
    if (mt_index >= MT_N) Regenerate();
    uint32_t y = mt_state[mt_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    // Only raw draws are counted. Seeding and regeneration leave the count alone.
    ++draw_count;
    return y;
}

double UnitFromRaw(uint32_t raw) { return static_cast<double>(raw) * UNIT_SCALE; }

// Strictly greater, so u = 0.5 gives 0 and heads need u above one half.
int BoolFromUnit(double u) { return 2.0 * u > 1.0 ? 1 : 0; }

// u = 1.0 would give high + 1; it is the one draw clamped to high.
int IntFromUnit(double u, int low, int high) {
    if (u >= 1.0) return high;
    // For RandInt(4, 7) and u = 0.99 this is 0.99 × 4 + 4 = 7.96, truncated to 7. Any u below 1
    // stays within 4 to 7.
    return static_cast<int>(u * (high - low + 1) + low);
}

double RandUnit() { return UnitFromRaw(Rand32()); }

// RandUnit includes 1.0, so high itself can be returned.
double RandRange(double low, double high) { return low + RandUnit() * (high - low); }

int RandBool() { return BoolFromUnit(RandUnit()); }

int RandInt(int low, int high) { return IntFromUnit(RandUnit(), low, high); }

uint64_t RandDrawCount() { return draw_count; }

RandomState SaveRandomState() {
    RandomState state;
    for (int i = 0; i < MT_N; ++i) state.words[i] = mt_state[i];
    state.index = mt_index;
    state.draws = draw_count;
    state.last_seed = last_seed;
    return state;
}

void RestoreRandomState(const RandomState& state) {
    for (int i = 0; i < MT_N; ++i) mt_state[i] = state.words[i];
    // The index is restored with the words, so a game saved in the middle of a block resumes at
    // the same word.
    mt_index = state.index;
    draw_count = state.draws;
    last_seed = state.last_seed;
}

void ResetRandom() {
    // The state words and any seed override are left as they were. The next draw reseeds with 5489
    // unless a seeding comes first.
    mt_index = UNSEEDED;
    draw_count = 0;
    last_seed = 0;
}
