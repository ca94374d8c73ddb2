// Player shots: firing rhythm, flight, the shot-against-enemy boxes and what a hit or kill does.
#include <algorithm>
#include <tuple>

#include "tests/field_fixture.h"

namespace {
using field_test::FieldTest;
using field_test::ListItems;
using field_test::SILENT_PATTERN;
using field_test::TEST_SEED;

// Adds nothing to FieldTest; the shot tests below use its lists and globals as they stand.
class PlayerShots : public FieldTest {};

// Links a shot at (x, y) at the head of shot_list, so the last shot placed is the first one the
// list holds.
void PlaceShot(double x, double y) { shot_list.LinkAtHead(new PLAYER_SHOT{x, y, nullptr, nullptr}); }

// Zero speed in both directions with SILENT_PATTERN keeps the enemy where it was made. The hit
// tests show it starts with 2 hit points: a miss leaves hp at 2 and one hit brings it to 1.
ENEMY_BODY* StillEnemy(double x, double y) { return NewEnemyLinear(x, y, 0, 0, SILENT_PATTERN); }

// One frame of the ship with Z held or not; no arrow keys, so the ship stays put.
void ShipFrame(bool z) {
    // key_prev takes the old Z state before key_now changes, so UpdatePlayer sees a real
    // held-or-new-press pair as in a live frame.
    key_prev[KEY_Z] = key_now[KEY_Z];
    key_now[KEY_Z] = z ? 1 : 0;
    UpdatePlayer();
}

using ParticleSnapshot = std::tuple<double, double, int, int, double, double, int>;

// Copies every particle's fields in list order, so two runs compare equal only if they made the
// same particles in the same order.
std::vector<ParticleSnapshot> Particles() {
    std::vector<ParticleSnapshot> all;
    for (const PARTICLE* p = particle_list.head; p != nullptr; p = p->next) {
        all.emplace_back(p->x, p->y, p->life, p->size, p->angle, p->speed, p->colorful);
    }
    return all;
}

// The right shot (x + 6) is listed before the left (x - 6), and both start at the ship's y.
TEST_F(PlayerShots, APairLeavesSixPixelsEitherSideRightShotFirst) {
    player_x = 200;
    player_y = 500;
    key_now[KEY_Z] = 1;
    FireShots();
    auto shots = ListItems(shot_list);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0]->x, 206);
    EXPECT_EQ(shots[1]->x, 194);
    EXPECT_EQ(shots[0]->y, 500);
    EXPECT_EQ(shots[1]->y, 500);
    // A cooldown of 4 after the firing frame leaves four frames without shots, giving the
    // five-frame rhythm of the next test.
    EXPECT_EQ(shot_cooldown, 4);
    // One MoveShots lifts each shot by 20 pixels: 500 becomes 480.
    MoveShots();
    EXPECT_EQ(shots[0]->y, 480);
    EXPECT_EQ(shots[1]->y, 480);
}

TEST_F(PlayerShots, HoldingZFiresAPairEveryFifthFrame) {
    std::vector<int> fired;
    for (int frame = 0; frame < 21; ++frame) {
        size_t before = shot_list.Size();
        ShipFrame(true);
        // A frame counts as firing only when the list grows by exactly two.
        if (shot_list.Size() == before + 2) fired.push_back(frame);
    }
    EXPECT_EQ(fired, (std::vector<int>{0, 5, 10, 15, 20}));
}

// A release does not reset the cooldown. A press at frame 3 still waits for frame 5, while a press
// at frame 7 fires at once, so the second pair comes at max(press, 5).
TEST_F(PlayerShots, ANewPressFiresAtOnceOnceTheCooldownHasRunOut) {
    // A pair at frame 0, Z up from frame 1, held again from frame `press` on.
    for (int press = 1; press <= 9; ++press) {
        SCOPED_TRACE(testing::Message() << "pressed again at frame " << press);
        // Each press value starts from an empty list, a spent cooldown and Z up.
        ClearShots();
        shot_cooldown = 0;
        key_now[KEY_Z] = 0;
        int second = -1;
        for (int frame = 0; frame <= 12 && second < 0; ++frame) {
            size_t before = shot_list.Size();
            ShipFrame(frame == 0 || frame >= press);
            // Frame 0 is skipped because it fires the first pair.
            if (frame > 0 && shot_list.Size() == before + 2) second = frame;
        }
        EXPECT_EQ(second, std::max(press, 5));
    }
}

// Each move subtracts 20, and a shot goes only when it ends a move below -9. From 598, 30 moves
// reach -2 and 31 reach -22. From 11, one move reaches -9, which stays, and a second move reaches
// -29, which goes. From 10.5, the first move reaches -9.5, which goes.
TEST_F(PlayerShots, AShotLeavesOnlyOnceItIsAboveMinusNine) {
    const struct {
        double start;
        int moves_seen;  // moves after which the shot is still there
    } cases[] = {
        {598, 30},  // at -2 after 30 moves, -22 after 31
        {11, 1},    // exactly -9 stays one more frame
        {10.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        PlaceShot(200, c.start);
        for (int move = 1; move <= c.moves_seen; ++move) {
            MoveShots();
            ASSERT_EQ(shot_list.Size(), 1u) << "move " << move;
        }
        MoveShots();
        EXPECT_TRUE(shot_list.Empty());
    }
}

// The frame that fires the pair also moves it, so shots fired from 598 are first seen at 578.
TEST_F(PlayerShots, AShipAtTheBottomFiresAPairFirstSeenTwentyPixelsAbove) {
    player_y = 598;
    ShipFrame(true);
    for (const PLAYER_SHOT* shot : ListItems(shot_list)) EXPECT_EQ(shot->y, 578);
}

// With the enemy at (200, 100), shots hit within 23 pixels across and 29 up or down, edges
// included. A miss by half a pixel or a tenth of a pixel changes nothing. A hit costs one hp,
// spends the shot and makes two particles.
TEST_F(PlayerShots, ShotAndEnemyBoxesMeetUpToTheirEdges) {
    const struct {
        double x, y;
        bool hits;
    } cases[] = {
        {223, 129, true},    {177, 71, true},     {223, 71, true},     {200, 100, true},
        {223.5, 100, false}, {176.5, 100, false}, {200, 129.5, false}, {200, 70.5, false},
        {223.1, 100, false}, {176.9, 100, false}, {200, 129.1, false}, {200, 70.9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shot at (" << c.x << ", " << c.y << ")");
        // A fresh enemy for each case, since a hit lowers hp.
        ENEMY_BODY* enemy = StillEnemy(200, 100);
        PlaceShot(c.x, c.y);
        ShotsHitEnemies();
        EXPECT_EQ(enemy->hp, c.hits ? 1 : 2);
        EXPECT_EQ(shot_list.Empty(), c.hits);
        EXPECT_EQ(particle_list.Size(), c.hits ? 2u : 0u);
        ClearEnemies();
        ClearShots();
        particle_list.Clear();
    }
}

// Both enemies are within 23 pixels of x 205. Only the newer one loses hp, because the shot is
// spent on the first enemy it finds.
TEST_F(PlayerShots, TheNewestEnemyTouchedTakesTheHit) {
    ENEMY_BODY* older = StillEnemy(200, 100);
    ENEMY_BODY* newer = StillEnemy(210, 100);
    PlaceShot(205, 100);
    ShotsHitEnemies();
    EXPECT_EQ(newer->hp, 1);
    EXPECT_EQ(older->hp, 2);
}

// The newer enemy has 2 hp and takes the first two shots, dying and scoring 10. The third shot can
// only reach the older enemy, which drops to 1 hp.
TEST_F(PlayerShots, LaterShotsOfAFrameSeeEarlierKills) {
    ENEMY_BODY* older = StillEnemy(200, 100);
    StillEnemy(210, 100);
    for (int i = 0; i < 3; ++i) PlaceShot(205, 100);
    ShotsHitEnemies();
    // Two shots finish the newer enemy; the third finds only the older one.
    ASSERT_EQ(ListItems(enemy_list), std::vector<ENEMY_BODY*>{older});
    EXPECT_EQ(older->hp, 1);
    EXPECT_TRUE(shot_list.Empty());
    EXPECT_EQ(score, 10);
}

TEST_F(PlayerShots, TheRightShotKillsAOneHitEnemyAndTheLeftFliesOn) {
    for (bool older_enemy_on_the_left : {false, true}) {
        SCOPED_TRACE(older_enemy_on_the_left ? "an older enemy touched by the left shot only" : "alone");
        // An enemy at x 171 is exactly 23 pixels from the left shot at 194 but 35 from the right
        // shot at 206, so only the left shot can reach it.
        ENEMY_BODY* left = older_enemy_on_the_left ? StillEnemy(171, 110) : nullptr;
        ENEMY_BODY* target = StillEnemy(200, 100);
        target->hp = 1;
        player_x = 200;
        player_y = 110;
        key_now[KEY_Z] = 1;
        shot_cooldown = 0;
        FireShots();
        // The right shot comes first and kills the target. The left shot, also inside the target's
        // box, then either hits the older enemy or stays in flight.
        ShotsHitEnemies();
        EXPECT_EQ(score, 10);
        if (left != nullptr) {
            ASSERT_EQ(ListItems(enemy_list), std::vector<ENEMY_BODY*>{left});
            EXPECT_EQ(left->hp, 1);
            EXPECT_TRUE(shot_list.Empty());
        } else {
            EXPECT_TRUE(enemy_list.Empty());
            ASSERT_EQ(shot_list.Size(), 1u);
            EXPECT_EQ(shot_list.head->x, 194);
        }
        ClearEnemies();
        ClearShots();
        score = 0;
    }
}

// The shot lands at (160, 90), but the particles appear at the enemy's own position. A kill makes
// six particles against two for a plain hit, and the kill burst draws from the random stream
// before the hit sparks.
TEST_F(PlayerShots, AKillBurstsThenSparksThenSoundsAndScores) {
    ENEMY_BODY* enemy = StillEnemy(150.5, 80.25);
    enemy->hp = 1;
    PlaceShot(160, 90);
    InitRandom(TEST_SEED);
    ShotsHitEnemies();
    EXPECT_TRUE(enemy_list.Empty());
    EXPECT_TRUE(shot_list.Empty());
    EXPECT_EQ(score, 10);
    EXPECT_EQ(SoundLog(), std::vector<std::string>{"play 5"});
    auto made = Particles();
    ASSERT_EQ(made.size(), 6u);

    // The same stream, kill burst first, then the hit sparks, both at the enemy.
    particle_list.Clear();
    InitRandom(TEST_SEED);
    BurstOnKill(150.5, 80.25);
    BurstOnHit(150.5, 80.25);
    EXPECT_EQ(made, Particles());
}

TEST_F(PlayerShots, AHitThatDoesNotKillOnlySparks) {
    ENEMY_BODY* enemy = StillEnemy(100, 100);
    PlaceShot(100, 100);
    InitRandom(TEST_SEED);
    ShotsHitEnemies();
    EXPECT_EQ(enemy->hp, 1);
    EXPECT_EQ(score, 0);
    EXPECT_TRUE(SoundLog().empty());
    auto made = Particles();
    particle_list.Clear();
    InitRandom(TEST_SEED);
    BurstOnHit(100, 100);
    EXPECT_EQ(made, Particles());
}

// Five hits of two sparks each plus one kill burst of four gives 14 particles. The score rises by
// 10, from 40 to 50.
TEST_F(PlayerShots, AKillScoresTenWhateverTheHitPoints) {
    ENEMY_BODY* tough = StillEnemy(100, 100);
    tough->hp = 5;
    for (int i = 0; i < 5; ++i) PlaceShot(100, 100);
    score = 40;
    ShotsHitEnemies();
    EXPECT_TRUE(enemy_list.Empty());
    EXPECT_EQ(score, 50);
    EXPECT_EQ(particle_list.Size(), 5u * 2 + 4);
}

}  // namespace
