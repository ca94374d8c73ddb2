// The wave catalogue: the clock values each wave acts on, the enemies it makes, their order, their
// flashes and the order of their random draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "enemy/enemy.h"
#include "enemy/waves.h"
#include "player/player.h"
#include "world/random.h"
#include "tests/wave_probe.h"
#include "world/particles.h"

using namespace wave_test;

namespace {

// Passed to every wave call and checked to come back as each created enemy's pattern.
constexpr int PATTERN = 77;
// A fixed seed lets a test replay the same stream to predict a wave's draws.
constexpr uint32_t SEED = 31337u;

class WavesTest : public ::testing::Test {
protected:
    // Each test starts from empty lists, a freshly seeded stream and the ship at (200, 500), which
    // the aiming waves read.
    void SetUp() override {
        ClearEnemiesAndParticles();
        InitRandom(SEED);
        player_x = 200;
        player_y = 500;
    }
    void TearDown() override { ClearEnemiesAndParticles(); }

    static Made CallWave(int wave, int t) {
        return Call([&] { wave_table[wave](PATTERN, t); });
    }
};

// One run of clock values of a wave and the number of enemies each of them creates.
struct Act {
    // An act covers clock values from, from + step, and so on up to to, inclusive, each creating
    // enemies enemies; {60, 180, 60, 1} acts at 60, 120 and 180, one enemy each.
    int from;
    int to;
    int step;
    int enemies;
};

struct WaveClock {
    int wave;
    std::vector<Act> acts;
    int draws_per_enemy;  // besides the flash's
    // Must equal the sum over the acts; wave 2 acts on 60 to 210 and 300 to 450 every 30, six
    // values each, so 12.
    int total;            // enemies in all
};

// One entry per wave in wave order, since the test asserts the table's size equals WAVE_COUNT and
// calls each entry's wave.
const std::vector<WaveClock> wave_clocks = {
    {0, {{60, 60, 1, 1}, {180, 180, 1, 2}, {420, 420, 1, 3}}, 0, 6},
    {1, {{60, 180, 60, 1}, {300, 420, 60, 1}}, 0, 6},
    {2, {{60, 210, 30, 1}, {300, 450, 30, 1}}, 0, 12},
    {3, {{60, 160, 20, 1}, {300, 400, 20, 1}}, 1, 12},
    {4, {{60, 60, 1, 3}, {300, 300, 1, 5}}, 0, 8},
    {5, {{60, 60, 1, 1}, {180, 180, 1, 3}, {420, 420, 1, 6}}, 0, 10},
    {6, {{60, 60, 1, 2}, {180, 220, 20, 2}, {420, 470, 10, 2}}, 0, 20},
    {7, {{60, 100, 20, 2}, {180, 220, 20, 2}, {420, 520, 20, 2}}, 0, 24},
    {8, {{60, 280, 20, 1}}, 1, 12},
    {9, {{60, 280, 20, 1}}, 1, 12},
    {10, {{60, 60, 1, 2}}, 0, 2},
    {11, {{60, 60, 1, 2}}, 0, 2},
    {12, {{60, 60, 1, 5}, {240, 240, 1, 7}}, 0, 12},
    {13, {{60, 60, 1, 3}, {240, 240, 1, 5}}, 0, 8},
    {14, {{60, 520, 20, 1}}, 1, 24},
    {15, {{60, 150, 30, 2}, {300, 390, 30, 4}}, 0, 24},
    {16, {{60, 60, 1, 1}, {240, 240, 1, 4}}, 0, 5},
    {17, {{60, 480, 60, 1}}, 1, 8},
    {18, {{60, 60, 1, 2}, {240, 240, 1, 2}}, 0, 4},
    {19, {{60, 480, 60, 2}}, 0, 16},
    {20, {{60, 480, 60, 4}}, 0, 32},
    {21, {{60, 480, 60, 1}}, 0, 8},
    {22, {{60, 90, 10, 1}, {180, 210, 10, 1}, {300, 330, 10, 1}, {420, 490, 10, 1}}, 1, 20},
    {23, {{60, 60, 1, 2}}, 0, 2},
    {24, {{60, 120, 20, 4}, {300, 375, 15, 4}}, 0, 40},
    {25, {{60, 60, 1, 2}}, 0, 2},
    {26, {{60, 60, 1, 4}}, 0, 4},
    {27, {{60, 60, 1, 10}, {180, 180, 1, 20}, {360, 360, 1, 40}}, 3, 70},
    {28, {{60, 60, 1, 2}}, 0, 2},
    {29, {{60, 160, 20, 2}, {300, 410, 10, 2}}, 0, 36},
    {30, {{60, 105, 5, 2}, {240, 285, 5, 2}, {420, 462, 3, 2}}, 0, 70},
    {31, {{60, 60, 1, 10}, {240, 240, 1, 20}, {420, 420, 1, 40}}, 0, 70},
    {32, {{60, 495, 15, 1}}, 2, 30},
    {33, {{60, 60, 1, 2}}, 0, 2},
    {34, {{60, 495, 15, 1}}, 2, 30},
    {35, {{60, 495, 15, 1}}, 2, 30},
    {36, {{60, 495, 15, 1}}, 2, 30},
    {37, {{60, 495, 15, 1}}, 3, 30},
};

// Returns the enemy count of the first act whose range holds t on its step, or 0; a single-value
// act has from equal to to with step 1, so only t = from passes.
int EnemiesAt(const WaveClock& clock, int t) {
    for (const Act& act : clock.acts) {
        if (act.from <= t && t <= act.to && (t - act.from) % act.step == 0) return act.enemies;
    }
    return 0;
}

// Scanning -100 to 600 covers every listed clock value, the last at 520, plus values outside them
// that must create nothing.
TEST_F(WavesTest, EveryWaveActsOnItsClockValuesOnly) {
    ASSERT_EQ(static_cast<int>(wave_clocks.size()), WAVE_COUNT);
    for (const WaveClock& clock : wave_clocks) {
        int total = 0;
        for (int t = -100; t <= 600; ++t) {
            const Made made = CallWave(clock.wave, t);
            const int expected = EnemiesAt(clock, t);
            ASSERT_EQ(static_cast<int>(made.enemies.size()), expected) << "wave " << clock.wave << " t " << t;
            // Each enemy costs its flash plus the wave's own draws; wave 27 at t = 360 makes 40
            // enemies with 3 extra draws each, so 40 × (16 + 3) = 760.
            EXPECT_EQ(made.draws, static_cast<uint64_t>(expected) * (FLASH_DRAWS + clock.draws_per_enemy))
                << "wave " << clock.wave << " t " << t;
            for (const ENEMY_BODY* e : made.enemies) {
                // Whatever the wave, a new enemy carries the pattern it was given, 2 hit points
                // and a zeroed count.
                EXPECT_EQ(e->pattern, PATTERN);
                EXPECT_EQ(e->hp, 2);
                EXPECT_EQ(e->count, 0);
            }
            total += expected;
            // Cleared after each call so the lists do not grow over the 701 clock values tried for
            // every wave.
            ClearEnemiesAndParticles();
        }
        EXPECT_EQ(total, clock.total) << "wave " << clock.wave;
    }
}

TEST_F(WavesTest, EmptySlotsDoNothing) {
    // Slots past the real waves must create nothing and draw nothing at any of these clock values,
    // including ones the real waves act on.
    for (int slot = WAVE_COUNT; slot < WAVE_SLOTS; ++slot) {
        for (int t : {-100, 0, 60, 180, 300, 360, 420, 495, 520}) {
            const Made made = Call([&] { wave_table[slot](PATTERN, t); });
            EXPECT_TRUE(made.enemies.empty()) << "slot " << slot << " t " << t;
            EXPECT_EQ(made.draws, 0u) << "slot " << slot << " t " << t;
        }
    }
    EXPECT_TRUE(particle_list.Empty());
}

TEST_F(WavesTest, EachEnemyFlashesAtItsStartBeforeTheNextIsMade) {
    // Wave 0 at t = 180 makes an enemy at x 100 and then one at x 300, so the second is the head.
    const Made made = CallWave(0, 180);
    ASSERT_EQ(made.enemies.size(), 2u);
    EXPECT_EQ(made.enemies[0]->x, 100);
    EXPECT_EQ(enemy_list.head->x, 300);

    // Newest first: the four particles of the flash at (300, 100), then the four at (100, 100).
    std::vector<std::pair<double, double>> spots;
    // Particles are linked at the head as well, so this walk lists the newest first: the last four
    // belong to the first enemy, showing its flash was made before the second enemy existed.
    for (const PARTICLE* p = particle_list.head; p != nullptr; p = p->next) spots.emplace_back(p->x, p->y);
    const std::vector<std::pair<double, double>> expected = {
        {300, 100}, {300, 100}, {300, 100}, {300, 100}, {100, 100}, {100, 100}, {100, 100}, {100, 100},
    };
    EXPECT_EQ(spots, expected);
}

// Fixed formations whose order or values are easy to get wrong.
struct FormationCase {
    std::string name;
    int wave;
    int t;
    std::vector<Shape> shapes;  // in creation order
};

TEST_F(WavesTest, FormationsCreateTheirEnemiesInOrder) {
    // Each case is compared exactly in creation order; the two wave 29 cases show that calls 10
    // clock values apart swap which side turns clockwise.
    const std::vector<FormationCase> cases = {
        {"wave 1 moves at 0.8 as a widened float", 1, 300, {Linear(380, 200, 0.800000011920929, 3.141592)}},
        {"wave 4's second group", 4, 300,
         {StopToBack(100, 50), StopToBack(200, 100), StopToBack(300, 50), StopToBack(100, 150),
          StopToBack(300, 150)}},
        {"wave 5's two rows, row by row", 5, 420,
         {StopToBack(100, 100), StopToBack(200, 100), StopToBack(300, 100), StopToBack(100, 150),
          StopToBack(200, 150), StopToBack(300, 150)}},
        {"wave 7 slants up from t = 420", 7, 520,
         {Linear(20, 300, 1.5, -0.26179933333333333), Linear(380, 300, 1.5, 3.4033913333333334)}},
        {"wave 12's low row", 12, 240,
         {StopToBack(50, 320), StopToBack(100, 320), StopToBack(150, 320), StopToBack(200, 320),
          StopToBack(250, 320), StopToBack(300, 320), StopToBack(350, 320)}},
        {"wave 13 sinks from the top edge", 13, 240,
         {ForwardToStop(100, 0), ForwardToStop(150, 0), ForwardToStop(200, 0), ForwardToStop(250, 0),
          ForwardToStop(300, 0)}},
        {"wave 15's group of four", 15, 300,
         {LinearToTurn(0, 100, 2, 0.26179933333333333, 180, 1), LinearToTurn(400, 100, 2, 3.4033913333333334, 180, 0),
          LinearToTurn(0, 200, 2, 0.26179933333333333, 180, 1), LinearToTurn(400, 200, 2, 3.4033913333333334, 180, 0)}},
        {"wave 16's close row", 16, 240,
         {StopToBack(140, 50), StopToBack(180, 50), StopToBack(220, 50), StopToBack(260, 50)}},
        {"wave 20's pairs from both sides", 20, 480,
         {LinearToTurn(0, 200, 1.5, 0, 120, 1), LinearToTurn(0, 240, 1.5, 0, 120, 1),
          LinearToTurn(400, 200, 1.5, 3.141592, 120, 0), LinearToTurn(400, 240, 1.5, 3.141592, 120, 0)}},
        {"wave 24's fast fours", 24, 375,
         {Linear(0, 50, 3, 0), Linear(400, 50, 3, 3.141592), Linear(0, 150, 3, -0.26179933333333333),
          Linear(400, 150, 3, 3.4033913333333334)}},
        {"wave 26 creeps upwards", 26, 60,
         {Linear(50, 100, 0.5, 4.712388000000001), Linear(150, 100, 0.5, 4.712388000000001),
          Linear(250, 100, 0.5, 4.712388000000001), Linear(350, 100, 0.5, 4.712388000000001)}},
        {"wave 29 at t = 300", 29, 300,
         {LinearToTurn(100, 0, 2.5, 1.570796, 90, 0), LinearToTurn(300, 0, 2.5, 1.570796, 90, 1)}},
        {"wave 29 at t = 310 turns the other way", 29, 310,
         {LinearToTurn(100, 0, 2.5, 1.570796, 90, 1), LinearToTurn(300, 0, 2.5, 1.570796, 90, 0)}},
        {"wave 30's second group", 30, 285,
         {LinearToTurn(0, 250, 3, -0.5235986666666667, 60, 0), LinearToTurn(400, 250, 3, 3.665190666666667, 60, 1)}},
        {"wave 30's third group starts at x = 250", 30, 462,
         {LinearToTurn(250, 0, 3, 1.0471973333333333, 90, 1), LinearToTurn(150, 0, 3, 2.0943946666666666, 90, 0)}},
    };
    for (const FormationCase& c : cases) {
        const Made made = CallWave(c.wave, c.t);
        EXPECT_EQ(ShapesOf(made.enemies), c.shapes) << c.name;
        ClearEnemiesAndParticles();
    }
}

TEST_F(WavesTest, Wave31BuildsItsLastWallColumnByColumn) {
    // At t = 420 wave 31 makes 40 enemies, two per column for the 20 columns x = 10, 30, ..., 390,
    // the upper at y 180 before the lower at y 200, so the last one made, (390, 200), ends up at
    // the head.
    const Made made = CallWave(31, 420);
    std::vector<Shape> expected;
    for (int x = 10; x <= 390; x += 20) {
        expected.push_back(StopToBack(x, 180));
        expected.push_back(StopToBack(x, 200));
    }
    EXPECT_EQ(ShapesOf(made.enemies), expected);
    EXPECT_EQ(ShapeOf(enemy_list.head), StopToBack(390, 200));
}

// Replays the random stream the way a wave should consume it.
struct Stream {
    // Replays draws with the same functions the game uses; SkipFlash assumes each of the flash's
    // 16 draws moves the stream on as one Rand32 call does.
    double U() { return RandUnit(); }
    int Coin() { return RandBool(); }
    void SkipFlash() {
        for (uint64_t i = 0; i < FLASH_DRAWS; ++i) Rand32();
    }
};

// predict builds one enemy from the stream; the test calls it ts.size() × per_t times, skipping a
// flash after each.
struct RandomCase {
    std::string name;
    int wave;
    std::vector<int> ts;
    int per_t;                              // enemies per call
    std::function<Shape(Stream&)> predict;  // one enemy: its draws, in the order the game makes them
    bool coin = false;                      // a coin picks the side: both sides must turn up
};

// 60, 75, ..., 495: 30 clock values, matching the 30 enemies listed for waves 32 and 34 to 37.
std::vector<int> EveryFifteen() {
    std::vector<int> ts;
    for (int t = 60; t <= 495; t += 15) ts.push_back(t);
    return ts;
}

// The first draw sets the angle, the second the speed and the third x, so a wave that drew x first
// would not match.
Shape SprayNarrow(Stream& s) {
    const double u1 = s.U();
    const double u2 = s.U();
    const double u3 = s.U();
    return Linear(u3 * 20 + 190, 50, u2 + 1.5, u1 * 0.6981315555555556 + 1.2217302222222224);
}

TEST_F(WavesTest, RandomWavesDrawInTheirOrderBeforeEachEnemy) {
    const std::vector<RandomCase> cases = {
        {"wave 3", 3, {60, 400}, 1, [](Stream& s) { return Linear(s.U() * 300 + 50, 50, 1.5, 1.570796); }},
        {"wave 8", 8, {60, 280}, 1, [](Stream& s) { return Linear(s.U() * 150 + 50, 50, 1.5, 1.570796); }},
        {"wave 9", 9, {60, 280}, 1, [](Stream& s) { return Linear(s.U() * 150 + 200, 50, 1.5, 1.570796); }},
        {"wave 17 from the right", 17, {60, 180, 300, 420}, 1,
         [](Stream& s) { return Linear(350, 150, 1.5, s.U() * 0.5235986666666665 + 2.6179933333333336); }},
        {"wave 17 from the left", 17, {120, 240, 360, 480}, 1,
         [](Stream& s) { return Linear(50, 150, 1.5, s.U() * 0.5235986666666667); }},
        {"wave 22", 22, {60, 490}, 1, [](Stream& s) { return Linear(s.U() * 200 + 100, 50, 2, 1.570796); }},
        {"wave 27 at t = 60", 27, {60}, 10, SprayNarrow},
        {"wave 27 at t = 180", 27, {180}, 20, SprayNarrow},
        {"wave 27 at t = 360: 120 draws, three before each enemy", 27, {360}, 40,
         [](Stream& s) {
             const double u1 = s.U();
             const double u2 = s.U();
             const double u3 = s.U();
             return Linear(u3 * 60 + 170, 50, u2 * 1.5999999046325684 + 1.2000000476837158,
                           u1 * 1.0471973333333333 + 1.0471973333333333);
         }},
        {"wave 32", 32, EveryFifteen(), 1,
         [](Stream& s) {
             const double u1 = s.U();
             const double u2 = s.U();
             return Linear(u2 * 100 + 150, 120, 1, u1 * 3.141592 + 3.141592);
         }},
        {"wave 34: the coin first", 34, EveryFifteen(), 1,
         [](Stream& s) {
             const int coin = s.Coin();
             const double u = s.U();
             return coin == 1 ? Curve(u * 50 + 100, 120, 2, 1.570796, 1) : Curve(u * 50 + 250, 120, 2, 1.570796, 0);
         },
         true},
        {"wave 35: y before x", 35, EveryFifteen(), 1,
         [](Stream& s) {
             const double u1 = s.U();
             const double u2 = s.U();
             return StopToBack(u2 * 200 + 100, u1 * 200 + 100);
         }},
        {"wave 36: the coin first", 36, EveryFifteen(), 1,
         [](Stream& s) {
             const int coin = s.Coin();
             const double u = s.U();
             return coin == 1 ? Curve(u * 50, 120, 2, 1.570796, 0) : Curve(u * 50 + 350, 120, 2, 1.570796, 1);
         },
         true},
        {"wave 37: the coin, then y, then x", 37, EveryFifteen(), 1,
         [](Stream& s) {
             const int coin = s.Coin();
             const double u2 = s.U();
             const double u3 = s.U();
             const double y = u2 * 200 + 100;
             return coin == 1 ? StopToBack(u3 * 80 + 20, y) : StopToBack(u3 * 80 + 300, y);
         },
         true},
    };
    for (const RandomCase& c : cases) {
        InitRandom(SEED);
        Stream stream;
        std::vector<Shape> expected;
        // First pass: predict every enemy from a fresh stream, each enemy's draws followed by its
        // flash.
        for (size_t i = 0; i < c.ts.size() * c.per_t; ++i) {
            expected.push_back(c.predict(stream));
            stream.SkipFlash();
        }

        // Second pass: the same seed through the wave itself; any other order of draws, or a flash
        // between an enemy's draws, shifts the stream and the shapes differ.
        InitRandom(SEED);
        std::vector<Shape> made;
        for (int t : c.ts) {
            // Each call's enemies are collected before clearing, so made lists every enemy in call
            // order.
            for (const Shape& shape : ShapesOf(CallWave(c.wave, t).enemies)) made.push_back(shape);
            ClearEnemiesAndParticles();
        }
        EXPECT_EQ(made, expected) << c.name;
        // In each coin case one outcome puts x below 200 and the other at 250 or more, so counting
        // x < 200 counts one coin face; it must be neither none nor every enemy.
        if (c.coin) {
            const auto left = std::count_if(made.begin(), made.end(), [](const Shape& e) { return e.x < 200; });
            EXPECT_GT(left, 0) << c.name;
            EXPECT_LT(left, static_cast<long>(made.size())) << c.name;
        }
    }
}

// The ship moves between the calls; each enemy aims from its own start at where the ship is then.
TEST_F(WavesTest, Wave14SweepsAcrossAndAimsAtTheShip) {
    // The 24 offsets are predicted first from the seeded stream, one draw per enemy followed by
    // its flash.
    InitRandom(SEED);
    Stream stream;
    std::vector<double> offsets;
    for (int i = 0; i < 24; ++i) {
        offsets.push_back(stream.U() * 80 - 40);
        stream.SkipFlash();
    }

    InitRandom(SEED);
    // The ship moves before each call, from (40, 560) by 15 right and 5 up per step, and t = 60 +
    // 20i walks wave 14's 24 clock values.
    for (int i = 0; i < 24; ++i) {
        player_x = 40 + 15 * i;
        player_y = 560 - 5 * i;
        const Made made = CallWave(14, 60 + 20 * i);
        ASSERT_EQ(made.enemies.size(), 1u);
        // 12.5 pixels a step, truncated: 50, 62, 75, 87, 100, 112, ... 337.
        const double base = std::floor(50 + 12.5 * i);
        const double x = offsets[i] + base;
        // The enemy starts at y 50 and aims from there at the ship's position at its own call,
        // using atan2 of the differences in y and x.
        EXPECT_EQ(ShapeOf(made.enemies[0]), Linear(x, 50, 2, std::atan2(player_y - 50, player_x - x))) << i;
        ClearEnemiesAndParticles();
    }
}

TEST_F(WavesTest, Wave21AimsFromAlternateCornersAtTheShipOfTheMoment) {
    player_x = 120;
    player_y = 400;
    // From (50, 50) towards the ship at (120, 400) the heading is atan2(400 - 50, 120 - 50) =
    // atan2(350, 70).
    EXPECT_EQ(ShapesOf(CallWave(21, 60).enemies), std::vector<Shape>{LinearAccel(50, 50, 4, std::atan2(350, 70), -6)});
    player_x = 300;
    player_y = 550;
    // The second call comes from the other corner, (350, 50): atan2(550 - 50, 300 - 350) =
    // atan2(500, -50).
    EXPECT_EQ(ShapesOf(CallWave(21, 120).enemies),
              std::vector<Shape>{LinearAccel(350, 50, 4, std::atan2(500, -50), -6)});
    // The first enemy keeps its heading: it does not follow the ship.
    EXPECT_EQ(ShapeOf(enemy_list.head->next).angle, std::atan2(350, 70));
}

}  // namespace
