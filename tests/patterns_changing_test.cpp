// Fire patterns of braking, curving and accelerating bullets.
#include "tests/pattern_harness.h"

namespace {
using namespace pattern_test;

class ChangingPattern : public PatternModelTest {};

const std::vector<int> EVERY_30 = {30, 60, 90, 120, 150};

// Coin, speed, offset: the three draws of patterns 61 and 62 in their order.
Made Bending(const Scene& s, double low_1, double high_1, double low_0, double high_0) {
    // The coin comes first, then the speed, then the offset, so each bullet costs three draws. The
    // test at 287 checks both this order and the count of three.
    int b = RandBool();
    // For u from 0 to 1, the speed lies between 2 and 3.5.
    double speed = 2 + 1.5 * RandUnit();
    // Only the chosen branch calls RandRange, so the coin picks both the range drawn from and the
    // sign of the turn.
    double r = b == 1 ? RandRange(low_1, high_1) : RandRange(low_0, high_0);
    double turn = b == 1 ? 0.26179933333333333 : -0.26179933333333333;
    // The offset is subtracted from the aim.
    return Curve(s.x, s.y, speed, s.Aim() - r, turn);
}

const PatternCase CHANGING_CASES[] = {
    {58,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, EVERY_30)) return {};
         // This makes three Stall bullets at speed 7, at the aim and 0.1047 to either side of it.
         return {Stall(s.x, s.y, 7, s.Aim() - 0.10471973333333334), Stall(s.x, s.y, 7, s.Aim()),
                 Stall(s.x, s.y, 7, s.Aim() + 0.10471973333333334)};
     }},
    {59,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, EVERY_30)) return {};
         std::vector<Made> out;
         for (int i = 0; i <= 15; ++i)
             out.push_back(Stall(s.x, s.y, 7, ((i * 22.5) / 360 * 2) * PI + s.Aim()));
         return out;
     }},
    {60,
     [](int count, const Scene& s) -> std::vector<Made> {
         // Even counts 30 to 90 give 31 firings.
         if (!In(count, Steps(30, 91, 2))) return {};
         // The angle ignores the aim. Both bullets share it and turn opposite ways.
         double angle = count * PI / 30;
         return {Curve(s.x, s.y, 2, angle, 0.26179933333333333),
                 Curve(s.x, s.y, 2, angle, -0.26179933333333333)};
     }},
    {61,
     [](int count, const Scene& s) -> std::vector<Made> {
         // Counts 30 to 145 in steps of five give 24 firings.
         if (!In(count, Steps(30, 150, 5))) return {};
         return {
             Bending(s, 0.26179933333333333, 0.5235986666666667, -0.26179933333333333, -0.5235986666666667)};
     }},
    {62,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, Steps(30, 150, 5))) return {};
         // Unlike pattern 61, each of these ranges touches 0, so the offset can be near zero.
         return {Bending(s, 0, 0.06981315555555556, -0.06981315555555556, 0)};
     }},
    {80,
     [](int count, const Scene& s) -> std::vector<Made> {
         // Counts 30, 36 and on up to 90 give 11 firings.
         if (!In(count, Steps(30, 91, 6))) return {};
         std::vector<Made> out;
         for (int j = 0; j <= 5; ++j) {
             // At count 30, j = 0 gives -30 degrees and j = 5 gives 270 degrees. Each later firing
             // turns the star back by 6 degrees.
             int numerator = 60 * j - count;
             out.push_back(Curve(s.x, s.y, 2, (numerator / 360.0 * 2) * PI, 0.5235986666666667));
         }
         return out;
     }},
    {66,
     [](int count, const Scene& s) -> std::vector<Made> {
         // Every count from 30 to 89 fires, which is 60 firings, each with one random direction.
         if (count < 30 || count >= 90) return {};
         return {Accel(s.x, s.y, 1.2000000476837158, RandUnit() * 6.283184, -1.2000000476837158)};
     }},
};

TEST_P(ChangingPattern, MatchesItsModelOverTheEnemysLife) { CheckAgainstModel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Catalogue, ChangingPattern, testing::ValuesIn(CHANGING_CASES), CaseName);

class ChangingEdges : public testing::Test {
protected:
    void TearDown() override { ClearAll(); }
};

// Worked from the raw 32-bit draws, so a swapped order or a different coin test shows.
TEST_F(ChangingEdges, Pattern61DrawsCoinThenSpeedThenOffset) {
    // This records the raw values from SEED, three per firing for 24 firings. The check holds only
    // if FireOverLife restarts the generator from that same seed.
    InitRandom(SEED);
    std::vector<uint32_t> raw;
    for (int i = 0; i < 3 * 24; ++i) raw.push_back(Rand32());
    std::vector<Firing> firings = FireOverLife(61, STANDARD_SCENE);
    ASSERT_EQ(firings.size(), 24u);
    bool saw_side[2] = {false, false};
    for (size_t f = 0; f < firings.size(); ++f) {
        SCOPED_TRACE(testing::Message() << "count " << firings[f].count);
        ASSERT_EQ(firings[f].draws, 3u);
        ASSERT_EQ(firings[f].made.size(), 1u);
        const Made& m = firings[f].made[0];
        // A raw value in the upper half means side 1, so a coin with any other threshold fails
        // here.
        bool side = raw[3 * f] >= 0x80000000u;
        double u2 = UnitFromRaw(raw[3 * f + 1]);
        double u3 = UnitFromRaw(raw[3 * f + 2]);
        saw_side[side] = true;
        EXPECT_EQ(m.kind, BULLET_CLASS_CURVE);
        EXPECT_DOUBLE_EQ(m.speed, 2 + 1.5 * u2);
        // The offset is low plus u times (high minus low), taken from the range the coin chose.
        double offset = side ? 0.26179933333333333 + u3 * (0.5235986666666667 - 0.26179933333333333)
                             : -0.26179933333333333 + u3 * (-0.5235986666666667 + 0.26179933333333333);
        EXPECT_DOUBLE_EQ(m.angle, STANDARD_SCENE.Aim() - offset);
        EXPECT_EQ(m.a, side ? 0.26179933333333333 : -0.26179933333333333);
    }
    // The seed must hit both branches, or half of Bending goes untested.
    EXPECT_TRUE(saw_side[0] && saw_side[1]) << "the seed should give both sides";
}

TEST_F(ChangingEdges, Pattern80StartsItsStarAtMinusThirtyDegrees) {
    std::vector<Firing> firings = FireOverLife(80, STANDARD_SCENE);
    EXPECT_EQ(firings.size(), 11u);
    std::vector<Made> star = MadeAt(firings, 30);
    ASSERT_EQ(star.size(), 6u);
    const double degrees[] = {-30, 30, 90, 150, 210, 270};
    for (int j = 0; j < 6; ++j) {
        // The star's angles are absolute and do not follow the aim.
        EXPECT_DOUBLE_EQ(star[j].angle, degrees[j] * PI / 180) << "bullet " << j;
        EXPECT_EQ(star[j].a, 0.5235986666666667);
    }
}

TEST_F(ChangingEdges, Pattern59RingOfStallsStartsAtThePlayer) {
    std::vector<Made> ring = MadeAt(FireOverLife(59, STANDARD_SCENE), 60);
    ASSERT_EQ(ring.size(), 16u);
    EXPECT_DOUBLE_EQ(ring[0].angle, STANDARD_SCENE.Aim());
    for (const Made& m : ring) {
        EXPECT_EQ(m.kind, BULLET_CLASS_STALL);
        EXPECT_EQ(m.speed, 7);
    }
}
}  // namespace
