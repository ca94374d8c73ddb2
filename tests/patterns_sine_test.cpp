// Weaving fire patterns: aimed and fixed sine-wave bullets, braids and stars.
#include "tests/pattern_harness.h"

namespace {
using namespace pattern_test;

// Each case pairs a pattern number with a model that, given the enemy's count and scene, lists the
// bullets that pattern should make on that count, or none. The parameterised test hands each case
// to CheckAgainstModel, which compares the model with the live pattern over the enemy's life.
// Every model here makes sine-wave bullets of speed 2 through Sin: aimed at the player, at fixed
// angles, or at an angle drawn at random. SineEdges then checks pattern 52's turn by hand, and the
// single random draw per firing of patterns 50 and 51.
class SinePattern : public PatternModelTest {};

const std::vector<int> EVERY_30 = {30, 60, 90, 120, 150};
// Steps leaves out its end: pattern 51's Steps(30, 120, 6) gives the 15 firings its edge test
// expects (30 to 114). So each burst here is 30, 32, 34, 36, 38 and then 90 to 98.
const std::vector<int> TWO_SHORT_BURSTS = Join(Steps(30, 40, 2), Steps(90, 100, 2));

// Fires from the enemy's position straight at the player; only amplitude and phase differ between
// the aimed cases.
Made SinAimed(const Scene& s, double amplitude, double phase) {
    return Sin(s.x, s.y, 2, s.Aim(), amplitude, phase);
}

// The k values are degrees turned to radians, so the six bullets leave 60 degrees apart starting
// at angle 0, all with phase 0.
std::vector<Made> Star6(const Scene& s, double amplitude) {
    std::vector<Made> out;
    for (int k : {0, 60, 120, 180, 240, 300})
        out.push_back(Sin(s.x, s.y, 2, (k / 360.0 * 2) * PI, amplitude, 0));
    return out;
}

const PatternCase SINE_CASES[] = {
    {45,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, EVERY_30)) return {};
         return {SinAimed(s, 15, 0), SinAimed(s, 15, PI)};
     }},
    {46,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, EVERY_30)) return {};
         return {SinAimed(s, 15, 0), SinAimed(s, 15, 1.0471973333333333)};
     }},
    {47,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, TWO_SHORT_BURSTS)) return {};
         return {SinAimed(s, 15, 0)};
     }},
    {48,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, Steps(30, 90, 3))) return {};
         return {SinAimed(s, 15, 0)};
     }},
    {49,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, EVERY_30)) return {};
         return {SinAimed(s, 30, 0), SinAimed(s, 30, PI)};
     }},
    {50,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 90, 150})) return {};
         // b is a rotation in degrees drawn once per firing, so all twelve bullets share it; each
         // of the six directions gets a pair with phases 0 and PI.
         double b = RandUnit() * 360;
         std::vector<Made> out;
         for (int k : {0, 60, 120, 180, 240, 300}) {
             double angle = ((k + b) / 360 * 2) * PI;
             out.push_back(Sin(s.x, s.y, 2, angle, 15, 0));
             out.push_back(Sin(s.x, s.y, 2, angle, 15, PI));
         }
         return out;
     }},
    {51,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, Steps(30, 120, 6))) return {};
         double a = RandUnit() * 360;
         double direction = (a / 360 * 2) * PI;
         return {Sin(s.x, s.y, 2, direction, 15, 0), Sin(s.x, s.y, 2, direction, 15, 1.0471973333333333)};
     }},
    {52,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, Steps(30, 91, 3))) return {};
         // The angle grows by PI/60 per count: count 30 gives 0, 60 gives PI/2 and 90 gives PI,
         // the three points the edge test checks.
         return {Sin(s.x, s.y, 2, (count - 30) * PI / 60, 15, 0)};
     }},
    {53,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, Steps(30, 91, 2))) return {};
         return Star6(s, 15);
     }},
    {54,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, TWO_SHORT_BURSTS)) return {};
         // The pair straddles the aim by the same offset each way; the one turned back from the
         // aim has phase PI, the one turned forward phase 0.
         return {Sin(s.x, s.y, 2, s.Aim() - 0.34906577777777775, 15, PI),
                 Sin(s.x, s.y, 2, s.Aim() + 0.34906577777777775, 15, 0)};
     }},
    {55,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, Steps(30, 91, 2))) return {};
         return Star6(s, 30);
     }},
};

TEST_P(SinePattern, MatchesItsModelOverTheEnemysLife) { CheckAgainstModel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Catalogue, SinePattern, testing::ValuesIn(SINE_CASES), CaseName);

class SineEdges : public testing::Test {
protected:
    void TearDown() override { ClearAll(); }
};

TEST_F(SineEdges, Pattern52TurnsFromRightThroughDownToLeft) {
    std::vector<Firing> firings = FireOverLife(52, STANDARD_SCENE);
    EXPECT_EQ(firings.size(), 21u);
    const struct {
        int count;
        double angle;
    } points[] = {{30, 0}, {60, PI / 2}, {90, PI}};
    for (const auto& p : points) {
        std::vector<Made> made = MadeAt(firings, p.count);
        // ASSERT rather than EXPECT, since made[0] is read next and an empty firing would index
        // past the end.
        ASSERT_EQ(made.size(), 1u) << "count " << p.count;
        EXPECT_DOUBLE_EQ(made[0].angle, p.angle) << "count " << p.count;
        EXPECT_EQ(made[0].kind, BULLET_CLASS_SIN);
    }
}

// The rotation is drawn in degrees: one draw per firing, and every direction within a turn.
TEST_F(SineEdges, Patterns50And51DrawTheirRotationOncePerFiring) {
    for (int pattern : {50, 51}) {
        SCOPED_TRACE(testing::Message() << "pattern " << pattern);
        std::vector<Firing> firings = FireOverLife(pattern, STANDARD_SCENE);
        // Pattern 50 fires on three counts; pattern 51 fires on Steps(30, 120, 6), which gives 15
        // counts.
        EXPECT_EQ(firings.size(), pattern == 50 ? 3u : 15u);
        for (const Firing& f : firings) {
            EXPECT_EQ(f.draws, 1u);
            ASSERT_FALSE(f.made.empty());
            // The first bullet's angle is b/360 * 2 * PI for pattern 50, or a/360 * 2 * PI for 51,
            // so a draw of a rotation in degrees keeps it within one turn.
            EXPECT_GE(f.made[0].angle, 0);
            EXPECT_LE(f.made[0].angle, 2 * PI);
        }
    }
}
}  // namespace
