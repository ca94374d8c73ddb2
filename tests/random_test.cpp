// The random stream: MT19937 reference outputs and the boundaries of the derived draws.
#include <gtest/gtest.h>

#include <cstdint>

#include "shell/state.h"
#include "world/random.h"

namespace {
// The n-th output (from 1) of a stream seeded with seed.
uint32_t Nth(uint32_t seed, int n) {
    InitRandom(seed);
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) value = Rand32();
    return value;
}
}  // namespace

TEST(Random, MatchesPublishedMt19937) {
    EXPECT_EQ(Nth(5489u, 1), 3499211612u);
    EXPECT_EQ(Nth(5489u, 10000), 4123659995u);
}

TEST(Random, SeedingTwiceRepeatsTheStreamAndIsNotCounted) {
    InitRandom(42);
    uint64_t before = RandDrawCount();
    uint32_t a = Rand32();
    uint32_t b = Rand32();
    InitRandom(42);
    EXPECT_EQ(Rand32(), a);
    EXPECT_EQ(Rand32(), b);
    EXPECT_EQ(RandDrawCount() - before, 4u);
}

// A session after another in one process draws and counts as a fresh process would: the snapshot
// a run starts from holds the count, and the server re-plays the run's session from its seed.
TEST(Random, TheGamesResetPutsTheStreamBackAsAtLoad) {
    const uint32_t first_unseeded = Nth(5489u, 1);
    InitRandom(42);
    for (int i = 0; i < 1000; ++i) Rand32();
    ResetGameGlobals();
    EXPECT_EQ(RandDrawCount(), 0u);
    EXPECT_EQ(LastSeed(), 0u);
    EXPECT_EQ(Rand32(), first_unseeded);
    EXPECT_EQ(RandDrawCount(), 1u);
}

TEST(Random, SeedOverrideReplacesTheClock) {
    SetSeedOverride(1000);
    SeedRandom();
    uint32_t first = Rand32();
    EXPECT_EQ(LastSeed(), 1000u);
    EXPECT_EQ(first, Nth(1000, 1));
    ClearSeedOverride();
}

TEST(Random, EachDrawTakesExactlyOneRawNumber) {
    InitRandom(7);
    uint64_t start = RandDrawCount();
    RandUnit();
    RandRange(3, 3);
    RandBool();
    RandInt(0, 6);
    EXPECT_EQ(RandDrawCount() - start, 4u);
}

TEST(Random, RandRangeOfEqualEndsGivesTheEndAndStillDraws) {
    InitRandom(9);
    uint32_t second = (Rand32(), Rand32());
    InitRandom(9);
    EXPECT_EQ(RandRange(2.5, 2.5), 2.5);
    EXPECT_EQ(Rand32(), second);
}

TEST(Random, DerivedDrawsAtTheirEdges) {
    EXPECT_EQ(UnitFromRaw(0), 0.0);
    EXPECT_EQ(UnitFromRaw(4294967295u), 1.0);
    EXPECT_EQ(BoolFromUnit(UnitFromRaw(2147483647u)), 0);
    EXPECT_EQ(BoolFromUnit(UnitFromRaw(2147483648u)), 1);

    struct Case {
        double u;
        int low, high, expected;
    } cases[] = {
        {1.0, 4, 7, 7},             // the one draw that would give high + 1
        {0.0, 4, 7, 4},
        {0.999999, 4, 7, 7},
        {0.7499999, 4, 7, 6},
        {6.0 / 7.0, 0, 6, 6},       // 6 covers [6/7, 1]
        {6.0 / 7.0 - 1e-12, 0, 6, 5},
        {UnitFromRaw(4294967294u), 0, 6, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntFromUnit(c.u, c.low, c.high), c.expected) << "u=" << c.u << " [" << c.low << "," << c.high << "]";
    }
}

TEST(Random, DerivedDrawsStayInTheirRanges) {
    InitRandom(123);
    int seen[7] = {};
    for (int i = 0; i < 20000; ++i) {
        double u = RandUnit();
        ASSERT_GE(u, 0.0);
        ASSERT_LE(u, 1.0);
        int k = RandInt(0, 6);
        ASSERT_GE(k, 0);
        ASSERT_LE(k, 6);
        ++seen[k];
        int b = RandBool();
        ASSERT_TRUE(b == 0 || b == 1);
        int r = RandInt(4, 7);
        ASSERT_GE(r, 4);
        ASSERT_LE(r, 7);
    }
    for (int count : seen) EXPECT_GT(count, 2500);
}
