// Random fire patterns: spreads around the aim, random directions, bursts and random blocks.
#include <set>

#include "tests/pattern_harness.h"

namespace {
using namespace pattern_test;

class ScatterPattern : public PatternModelTest {};

// Angle first, then speed, for every bullet.
std::vector<Made> Scatter30(const Scene& s) {
    // Each bullet draws its angle first and its speed second, so one firing makes 20 draws. The
    // speed lies from 2 to 4, and the offset from -0.5236 to +0.5236 around the aim.
    std::vector<Made> out;
    for (int i = 0; i < 10; ++i) {
        double u1 = RandUnit();
        double u2 = RandUnit();
        out.push_back(Normal(s.x, s.y, 2 + 2 * u2, s.Aim() + (u1 * 1.0471973333333333 - 0.5235986666666667)));
    }
    return out;
}

std::vector<Made> Block(const Scene& s, int half, double speed) {
    // One draw sets the single direction for the whole block, between 0.5236 and 0.5236 + 2.0944.
    double angle = RandUnit() * 2.0943946666666666 + 0.5235986666666667;
    std::vector<Made> out;
    // Offsets run from -half to +half in steps of 7. With half = 14 that gives 5 × 5 = 25 bullets,
    // and with half = 28 it gives 9 × 9 = 81 bullets, with x in the outer loop.
    for (int dx = -half; dx <= half; dx += 7) {
        for (int dy = -half; dy <= half; dy += 7) out.push_back(Normal(s.x + dx, s.y + dy, speed, angle));
    }
    return out;
}

const PatternCase SCATTER_CASES[] = {
    {3,
     [](int count, const Scene& s) -> std::vector<Made> {
         // Counts 30 to 85 in steps of five give 12 firings.
         if (!In(count, Steps(30, 90, 5))) return {};
         double u = RandUnit();
         // The offset is subtracted and spans ±0.785398, so the bullet stays within that distance
         // of the aim.
         return {Normal(s.x, s.y, 2, s.Aim() - (u * 1.570796 - 0.785398))};
     }},
    {11,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, Steps(30, 150, 10))) return {};
         // The angle is drawn before the speed, and the speed lies from 1 to 3.
         double u1 = RandUnit();
         double u2 = RandUnit();
         return {Normal(s.x, s.y, 1 + 2 * u2, s.Aim() - (u1 * 0.5235986666666667 - 0.26179933333333333))};
     }},
    {12,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, Steps(30, 90, 3))) return {};
         double u1 = RandUnit();
         double u2 = RandUnit();
         // This is pattern 11 with faster speeds, from 1.5 to 4, at counts 30 to 87 in steps of
         // three.
         return {Normal(s.x, s.y, 1.5 + 2.5 * u2, s.Aim() - (u1 * 0.5235986666666667 - 0.26179933333333333))};
     }},
    {20,
     [](int count, const Scene& s) -> std::vector<Made> {
         // Three windows of five even counts each give 15 firings. The spread is ±0.0349.
         if (!In(count, Join(Join(Steps(30, 40, 2), Steps(80, 90, 2)), Steps(130, 140, 2)))) return {};
         double u = RandUnit();
         return {Normal(s.x, s.y, 2, s.Aim() + (u * 0.06981315555555556 - 0.03490657777777778))};
     }},
    {22,
     [](int count, const Scene& s) -> std::vector<Made> {
         // This fires once, at count 5, ahead of the usual start.
         if (count != 5) return {};
         return Scatter30(s);
     }},
    {57,
     [](int count, const Scene& s) -> std::vector<Made> {
         // This fires Scatter30's ten-bullet spread three times, 45 counts apart.
         if (!In(count, {30, 75, 120})) return {};
         return Scatter30(s);
     }},
    {27,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 90, 150})) return {};
         std::vector<Made> out;
         for (int i = 0; i < 8; ++i) {
             double u = RandUnit();
             // There is one draw per bullet, so eight per firing, each within ±0.785398 of the
             // aim.
             out.push_back(Normal(s.x, s.y, 2, s.Aim() + (u * 1.570796 - 0.785398)));
         }
         return out;
     }},
    {9,
     [](int count, const Scene& s) -> std::vector<Made> {
         // Counts 30 to 89 give 60 firings, each with a single random direction.
         if (count < 30 || count >= 90) return {};
         double u = RandUnit();
         return {Normal(s.x, s.y, 2, u * 6.283184)};
     }},
    {30,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (count < 30 || count >= 90) return {};
         double u1 = RandUnit();
         // The first bullet is built before the second draw, which keeps the draws in bullet
         // order.
         Made first = Normal(s.x, s.y, 2, u1 * 6.283184);
         double u2 = RandUnit();
         return {first, Normal(s.x, s.y, 2, u2 * 6.283184)};
     }},
    {29,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (count != 30) return {};
         std::vector<Made> out;
         // AddBurst64 is expected to take 128 draws, as the test at 813 checks.
         AddBurst64(out, s.x, s.y);
         return out;
     }},
    {77,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 45, 60, 75, 90})) return {};
         return Block(s, 14, 2.5);
     }},
    {78,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 45, 60, 75, 90})) return {};
         // This is the larger 81-bullet block, with a widened-float speed.
         return Block(s, 28, 2.700000047683716);
     }},
};

TEST_P(ScatterPattern, MatchesItsModelOverTheEnemysLife) { CheckAgainstModel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Catalogue, ScatterPattern, testing::ValuesIn(SCATTER_CASES), CaseName);

class ScatterEdges : public testing::Test {
protected:
    void TearDown() override { ClearAll(); }
};

struct DrawCase {
    int pattern;
    size_t firings;
    uint64_t draws_per_firing;
};

TEST_F(ScatterEdges, DrawsPerFiringAndNumberOfFirings) {
    // Each entry gives the pattern, its expected number of firings and the exact number of draws
    // each firing must make.
    const DrawCase cases[] = {
        {3, 12, 1}, {11, 12, 2}, {12, 20, 2}, {20, 15, 1},  {22, 1, 20}, {57, 3, 20},
        {27, 3, 8}, {9, 60, 1},  {30, 60, 2}, {29, 1, 128}, {77, 5, 1},  {78, 5, 1},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern);
        std::vector<Firing> firings = FireOverLife(c.pattern, STANDARD_SCENE);
        EXPECT_EQ(firings.size(), c.firings);
        for (const Firing& f : firings) EXPECT_EQ(f.draws, c.draws_per_firing) << "count " << f.count;
    }
}

// 25 bullets on a 7-pixel grid centred on the enemy, all sharing the one drawn direction.
TEST_F(ScatterEdges, Pattern77FiresOneBlockWithOneDirection) {
    std::vector<Made> block = MadeAt(FireOverLife(77, STANDARD_SCENE), 45);
    ASSERT_EQ(block.size(), 25u);
    std::set<std::pair<double, double>> cells;
    for (const Made& m : block) {
        EXPECT_EQ(m.angle, block[0].angle);
        EXPECT_EQ(m.speed, 2.5);
        cells.insert({m.x - STANDARD_SCENE.x, m.y - STANDARD_SCENE.y});
    }
    // Twenty-five distinct offsets prove that no two bullets share a cell.
    EXPECT_EQ(cells.size(), 25u);
    // The set orders its pairs by x then y, so its ends are the block's two opposite corners.
    EXPECT_EQ(*cells.begin(), std::make_pair(-14.0, -14.0));
    EXPECT_EQ(*cells.rbegin(), std::make_pair(14.0, 14.0));
    EXPECT_GE(block[0].angle, 0.5235986666666667);
    EXPECT_LE(block[0].angle, 0.5235986666666667 + 2.0943946666666666);
}

TEST_F(ScatterEdges, SpreadsStayWithinTheirAngles) {
    struct Spread {
        int pattern;
        double half_width;
    };
    const Spread spreads[] = {{3, 0.785398},
                              {11, 0.26179933333333333},
                              {20, 0.03490657777777778},
                              {22, 0.5235986666666667},
                              {27, 0.785398}};
    for (const Spread& c : spreads) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern);
        for (const Firing& f : FireOverLife(c.pattern, STANDARD_SCENE)) {
            for (const Made& m : f.made) {
                // The 1e-12 slack allows for rounding at the very edge of each spread.
                EXPECT_LE(std::fabs(m.angle - STANDARD_SCENE.Aim()), c.half_width + 1e-12);
            }
        }
    }
}
}  // namespace
