// Aimed fire patterns: schedules, fans around the aim and the accelerating aimed shots.
#include <map>

#include "tests/pattern_harness.h"

namespace {
using namespace pattern_test;

// Each PatternCase pairs a pattern number with a model lambda. Given the count and the Scene, the
// lambda returns the bullets the pattern should make at that count, and it returns an empty vector
// on counts where the pattern stays silent.
class AimedPattern : public PatternModelTest {};

// These are the five firing counts shared by most aimed patterns: 30 to 150 in steps of 30.
const std::vector<int> EVERY_30 = {30, 60, 90, 120, 150};

// This wraps one AimedFrom bullet, fired from the enemy's own position, in a vector so that it can
// be a model lambda's whole answer.
std::vector<Made> AimedAt(const Scene& s, double speed) { return {AimedFrom(s, s.x, s.y, speed)}; }

const PatternCase AIMED_CASES[] = {
    {0,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, EVERY_30)) return {};
         return AimedAt(s, 2);
     }},
    {1,
     [](int count, const Scene& s) -> std::vector<Made> {
         // Steps leaves out its upper bound, as the test at 159 shows. This gives 30, 32, 34, 36,
         // 38 and then 90 to 98: ten shots in two windows.
         if (!In(count, Join(Steps(30, 40, 2), Steps(90, 100, 2)))) return {};
         return AimedAt(s, 2);
     }},
    {10,
     [](int count, const Scene& s) -> std::vector<Made> {
         // Each count maps to its speed. The speeds climb over five shots four counts apart, and
         // the second window repeats them. The odd decimals are single-precision values widened to
         // double, and the test at 173 compares them exactly.
         const std::map<int, double> speeds = {
             {30, 2},
             {34, 2.4000000953674316},
             {38, 2.799999952316284},
             {42, 3.200000047683716},
             {46, 3.5999999046325684},
             {90, 2},
             {94, 2.4000000953674316},
             {98, 2.799999952316284},
             {102, 3.200000047683716},
             {106, 3.5999999046325684},
         };
         auto it = speeds.find(count);
         // Counts missing from the map fire nothing, so the map doubles as the schedule.
         if (it == speeds.end()) return {};
         return AimedAt(s, it->second);
     }},
    {21,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, EVERY_30)) return {};
         std::vector<Made> out = AimedAt(s, 2);
         // The aimed bullet is built before the single draw. For u from 0 to 1, the offset u *
         // 0.5236 - 0.2618 runs from -0.2618 to +0.2618 around the aim.
         double u = RandUnit();
         out.push_back(Normal(s.x, s.y, 2, s.Aim() + (u * 0.5235986666666667 - 0.26179933333333333)));
         return out;
     }},
    {2,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, EVERY_30)) return {};
         double aim = s.Aim();
         // This makes three bullets at speed 2, listed in the order: aim minus the step, aim, aim
         // plus the step.
         return {Normal(s.x, s.y, 2, aim - 0.05235986666666667), Normal(s.x, s.y, 2, aim),
                 Normal(s.x, s.y, 2, aim + 0.05235986666666667)};
     }},
    {5,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 90, 150})) return {};
         std::vector<Made> out;
         for (int i = 0; i <= 6; ++i) {
             // i - 3 runs from -3 to 3 and is subtracted as degrees. So i = 0 sits three degrees
             // above the aim and i = 6 sits three degrees below it, which matches the (3 - i)
             // check at 168.
             out.push_back(Normal(s.x, s.y, 2, s.Aim() - (static_cast<double>(i - 3) / 360 * 2) * PI));
         }
         return out;
     }},
    {24,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 90})) return {};
         std::vector<Made> out;
         // Each k adds a mirrored pair, plus then minus, giving twelve bullets. No bullet flies
         // exactly along the aim.
         for (int k : {10, 14, 18, 22, 26, 30}) {
             out.push_back(Normal(s.x, s.y, 2, s.Aim() + (k / 360.0 * 2) * PI));
             out.push_back(Normal(s.x, s.y, 2, s.Aim() - (k / 360.0 * 2) * PI));
         }
         return out;
     }},
    {26,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 90, 150})) return {};
         std::vector<Made> out;
         // This makes six bullets placed symmetrically, 8 degrees apart. None of them lies on the
         // aim itself.
         for (int k : {-20, -12, -4, 4, 12, 20}) {
             out.push_back(Normal(s.x, s.y, 2, s.Aim() + ((k / 360.0) * 2) * PI));
         }
         return out;
     }},
    {23,
     [](int count, const Scene& s) -> std::vector<Made> {
         // This fires once at count 5, well before the count-30 start the other patterns use.
         if (count != 5) return {};
         std::vector<Made> out;
         // The speeds are 3 plus i times the widened 0.4f, so the six bullets run from 3 up to
         // about 5, all along the aim.
         for (int i = 0; i <= 5; ++i) out.push_back(AimedFrom(s, s.x, s.y, 3 + i * 0.4000000059604645));
         return out;
     }},
    {25,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (count != 30) return {};
         std::vector<Made> out;
         // The direction is the outer loop, so the 24 bullets come out in four runs of six rising
         // speeds.
         for (int k : {-30, -10, 10, 30}) {
             for (int i = 0; i <= 5; ++i) {
                 out.push_back(
                     Normal(s.x, s.y, 3 + i * 0.4000000059604645, s.Aim() + ((k / 360.0) * 2) * PI));
             }
         }
         return out;
     }},
    {63,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, EVERY_30)) return {};
         return {Accel(s.x, s.y, 1, s.Aim(), 1)};
     }},
    {64,
     [](int count, const Scene& s) -> std::vector<Made> {
         struct Start {
             double speed;
             double accel;
         };
         // In every entry the starting speed plus the acceleration adds up to 2: 0+2, 0.5+1.5, 1+1
         // and 1.5+0.5.
         const std::map<int, Start> accelerating = {
             {30, {0, 2}}, {34, {0.5, 1.5}}, {38, {1, 1}}, {42, {1.5, 0.5}},
             {90, {0, 2}}, {94, {0.5, 1.5}}, {98, {1, 1}}, {102, {1.5, 0.5}},
         };
         // Counts 46 and 106 are checked before the map. They close each burst with a plain aimed
         // bullet instead of an accelerating one.
         if (In(count, {46, 106})) return AimedAt(s, 2);
         auto it = accelerating.find(count);
         if (it == accelerating.end()) return {};
         return {Accel(s.x, s.y, it->second.speed, s.Aim(), it->second.accel)};
     }},
    {65,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, EVERY_30)) return {};
         // This accelerating bullet starts at speed 10 with an acceleration of -8.
         return {Accel(s.x, s.y, 10, s.Aim(), -8)};
     }},
};

TEST_P(AimedPattern, MatchesItsModelOverTheEnemysLife) { CheckAgainstModel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Catalogue, AimedPattern, testing::ValuesIn(AIMED_CASES), CaseName);

class AimedEdges : public testing::Test {
protected:
    // ClearAll runs after every test so that bullets and state from one case never reach the next.
    void TearDown() override { ClearAll(); }
};

// Through the enemy's own Update: the pattern sees count 0 on the first frame.
TEST_F(AimedEdges, Pattern0FiresOnFramesThirtyOneToOneFiftyOne) {
    // This test drives the enemy directly rather than through the harness, so it clears the state
    // and places the player itself.
    ClearAll();
    player_x = STANDARD_SCENE.player_x;
    player_y = STANDARD_SCENE.player_y;
    ENEMY_BODY* enemy = NewEnemyStopToBack(200, 150, 0);
    std::vector<int> firing_frames;
    for (int frame = 1; frame <= 170; ++frame) {
        // A frame is recorded when the list grows, whatever number of bullets was added. Frames
        // start at 1 while the pattern's count starts at 0, so count 30 shows up as frame 31.
        size_t before = bullet_list.Size();
        enemy->Update();
        if (bullet_list.Size() != before) firing_frames.push_back(frame);
    }
    EXPECT_EQ(firing_frames, (std::vector<int>{31, 61, 91, 121, 151}));
    EXPECT_EQ(bullet_list.Size(), 5u);
}

TEST_F(AimedEdges, Pattern1FiresOnEvenCountsOfTwoWindows) {
    std::vector<Firing> firings = FireOverLife(1, STANDARD_SCENE);
    EXPECT_EQ(CountsOf(firings), (std::vector<int>{30, 32, 34, 36, 38, 90, 92, 94, 96, 98}));
}

TEST_F(AimedEdges, Pattern5FansFromThreeDegreesLeftOfTheAimToThreeRight) {
    std::vector<Made> fan = MadeAt(FireOverLife(5, STANDARD_SCENE), 30);
    ASSERT_EQ(fan.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(fan[i].angle, STANDARD_SCENE.Aim() + (3 - i) * PI / 180) << "bullet " << i;
        EXPECT_EQ(fan[i].speed, 2);
    }
}

TEST_F(AimedEdges, Pattern10SpeedsAreWidenedSinglePrecisionValues) {
    std::vector<Firing> firings = FireOverLife(10, STANDARD_SCENE);
    ASSERT_EQ(firings.size(), 10u);
    // The expected speeds are floats widened to double, so EXPECT_EQ can compare them exactly with
    // no tolerance.
    const float speeds[] = {2.0f, 2.4f, 2.8f, 3.2f, 3.6f};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(firings[i].made.size(), 1u);
        EXPECT_EQ(firings[i].made[0].speed, static_cast<double>(speeds[i]));
        // Firings 5 to 9 are the second window and must repeat the first window's speeds.
        EXPECT_EQ(firings[i + 5].made[0].speed, static_cast<double>(speeds[i]));
    }
}

TEST_F(AimedEdges, Pattern64EndsEachBurstWithAPlainAimedBullet) {
    std::vector<Firing> firings = FireOverLife(64, STANDARD_SCENE);
    for (int count : {46, 106}) {
        std::vector<Made> made = MadeAt(firings, count);
        ASSERT_EQ(made.size(), 1u) << "count " << count;
        EXPECT_EQ(made[0].kind, BULLET_CLASS_NORMAL);
        EXPECT_EQ(made[0].speed, 2);
        EXPECT_DOUBLE_EQ(made[0].angle, STANDARD_SCENE.Aim());
    }
    // Count 42 is still an accelerating bullet, which pins the switch to a plain bullet to count
    // 46 exactly.
    std::vector<Made> before = MadeAt(firings, 42);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].kind, BULLET_CLASS_ACCEL);
}

TEST_F(AimedEdges, Pattern23LinesUpSixAimedBulletsOfRisingSpeed) {
    std::vector<Made> line = MadeAt(FireOverLife(23, STANDARD_SCENE), 5);
    ASSERT_EQ(line.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        // Multiplying by the widened 0.4f reproduces the model's 0.4000000059604645, so exact
        // equality holds.
        EXPECT_EQ(line[i].speed, 3 + i * static_cast<double>(0.4f));
        EXPECT_DOUBLE_EQ(line[i].angle, STANDARD_SCENE.Aim());
    }
}
}  // namespace
