// Rolling fire patterns: rings of bullets circling centres that fly out from the enemy.
#include "tests/pattern_harness.h"

namespace {
using namespace pattern_test;

class RollPattern : public PatternModelTest {};

// Steps leaves out its upper bound, so this gives 30, 40, 50, 90, 100 and 110.
const std::vector<int> TWO_WINDOWS_EVERY_10 = Join(Steps(30, 60, 10), Steps(90, 120, 10));

// This wraps one AddRollRing call. The tests show that each bullet's b field holds its place
// around the centre, and that its a field holds the radius.
std::vector<Made> RollRing(int n, const Scene& s, double speed, double angle, double radius) {
    std::vector<Made> out;
    AddRollRing(out, n, s.x, s.y, speed, angle, radius);
    return out;
}

const PatternCase ROLL_CASES[] = {
    {33,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 60, 90, 120, 150})) return {};
         // Two bullets circle a centre 15 away, which flies out along the aim.
         return RollRing(2, s, 2, s.Aim(), 15);
     }},
    {34,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, TWO_WINDOWS_EVERY_10)) return {};
         return RollRing(2, s, 2, s.Aim(), 15);
     }},
    {35,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 90, 150})) return {};
         std::vector<Made> out;
         // Three two-bullet rings at the aim and 0.349 to either side of it make six bullets.
         AddRollRing(out, 2, s.x, s.y, 2, s.Aim() - 0.34906577777777775, 15);
         AddRollRing(out, 2, s.x, s.y, 2, s.Aim(), 15);
         AddRollRing(out, 2, s.x, s.y, 2, s.Aim() + 0.34906577777777775, 15);
         return out;
     }},
    {36,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 90, 150})) return {};
         // The single draw is scaled to degrees and added to each of the six ring directions,
         // which are 60 degrees apart.
         double b = RandUnit() * 360;
         std::vector<Made> out;
         for (int k : {0, 60, 120, 180, 240, 300})
             AddRollRing(out, 2, s.x, s.y, 2, ((k + b) / 360 * 2) * PI, 15);
         return out;
     }},
    {37,
     [](int count, const Scene& s) -> std::vector<Made> {
         // Counts 30 to 114 in steps of six.
         if (!In(count, Steps(30, 120, 6))) return {};
         return RollRing(2, s, 2, RandUnit() * 6.283184, 15);
     }},
    {38,
     [](int count, const Scene& s) -> std::vector<Made> {
         // Counts 30 to 90 in steps of three give 21 firings.
         if (!In(count, Steps(30, 91, 3))) return {};
         // At count 30 the angle is π, as the test at 641 checks. Each later firing adds π/10.
         return RollRing(2, s, 2, (2 * count) * PI / 60, 15);
     }},
    {39,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 45, 90, 105})) return {};
         std::vector<Made> out;
         // The three-bullet ring is added first, so indexes 0 to 2 circle the aim-plus centre and
         // indexes 3 and 4 circle the other one.
         AddRollRing(out, 3, s.x, s.y, 2, s.Aim() + 0.34906577777777775, 15);
         AddRollRing(out, 2, s.x, s.y, 2, s.Aim() - 0.34906577777777775, 15);
         return out;
     }},
    {40,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 90, 150})) return {};
         // Five bullets circle a centre at radius 30 instead of 15.
         return RollRing(5, s, 2, s.Aim(), 30);
     }},
    {41,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, TWO_WINDOWS_EVERY_10)) return {};
         return RollRing(5, s, 2, s.Aim(), 30);
     }},
    {42,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, Join(Steps(30, 40, 2), Steps(90, 100, 2)))) return {};
         return RollRing(2, s, 2, s.Aim(), 15);
     }},
    {43,
     [](int count, const Scene& s) -> std::vector<Made> {
         // Counts 30 to 87 in steps of three give 20 firings.
         if (!In(count, Steps(30, 90, 3))) return {};
         return RollRing(2, s, 2, s.Aim(), 15);
     }},
    {44,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 150})) return {};
         // One draw turns all five rings together.
         double b = RandUnit() * 6.283184;
         std::vector<Made> out;
         // The rings are 1.2566368 apart, which the test at 675 checks as 72 degrees. Each ring
         // has five bullets at speed 4, making 25 bullets in ring order.
         for (int i = 0; i <= 4; ++i) AddRollRing(out, 5, s.x, s.y, 4, i * 1.2566368 + b, 30);
         return out;
     }},
};

TEST_P(RollPattern, MatchesItsModelOverTheEnemysLife) { CheckAgainstModel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Catalogue, RollPattern, testing::ValuesIn(ROLL_CASES), CaseName);

class RollEdges : public testing::Test {
protected:
    void TearDown() override { ClearAll(); }
};

TEST_F(RollEdges, Pattern38FirstPairHeadsLeft) {
    std::vector<Firing> firings = FireOverLife(38, STANDARD_SCENE);
    ASSERT_EQ(firings.size(), 21u);
    ASSERT_EQ(firings[0].count, 30);
    ASSERT_EQ(firings[0].made.size(), 2u);
    for (const Made& m : firings[0].made) EXPECT_DOUBLE_EQ(m.angle, PI);
    // The first bullet of a ring sits at b = 0 exactly, so EXPECT_EQ is used here.
    EXPECT_EQ(firings[0].made[0].b, 0);
    EXPECT_DOUBLE_EQ(firings[0].made[1].b, PI);
}

TEST_F(RollEdges, Pattern39MakesThreeAroundOneCentreAndTwoAroundTheOther) {
    std::vector<Firing> firings = FireOverLife(39, STANDARD_SCENE);
    EXPECT_EQ(CountsOf(firings), (std::vector<int>{30, 45, 90, 105}));
    for (const Firing& f : firings) {
        ASSERT_EQ(f.made.size(), 5u);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(f.made[i].angle, STANDARD_SCENE.Aim() + 0.34906577777777775);
        for (int i = 3; i < 5; ++i)
            EXPECT_DOUBLE_EQ(f.made[i].angle, STANDARD_SCENE.Aim() - 0.34906577777777775);
        // In the three-bullet ring, bullet 1 sits a third of a turn around.
        EXPECT_DOUBLE_EQ(f.made[1].b, 2 * PI / 3);
        // Bullet 4 is the second bullet of the two-bullet ring, so it sits half a turn around.
        EXPECT_DOUBLE_EQ(f.made[4].b, PI);
    }
}

// One draw per firing, not one per ring.
TEST_F(RollEdges, RandomRotationsDrawOncePerFiring) {
    for (int pattern : {36, 44}) {
        SCOPED_TRACE(testing::Message() << "pattern " << pattern);
        std::vector<Firing> firings = FireOverLife(pattern, STANDARD_SCENE);
        ASSERT_FALSE(firings.empty());
        for (const Firing& f : firings) EXPECT_EQ(f.draws, 1u);
    }
}

TEST_F(RollEdges, Pattern44RingsLeaveSeventyTwoDegreesApartAtSpeedFour) {
    std::vector<Made> made = MadeAt(FireOverLife(44, STANDARD_SCENE), 30);
    ASSERT_EQ(made.size(), 25u);
    for (int ring = 1; ring < 5; ++ring) {
        EXPECT_NEAR(made[ring * 5].angle - made[(ring - 1) * 5].angle, 72 * PI / 180, 1e-12);
    }
    for (const Made& m : made) {
        EXPECT_EQ(m.speed, 4);
        EXPECT_EQ(m.a, 30);
    }
}
}  // namespace
