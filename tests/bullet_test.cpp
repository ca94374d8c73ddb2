// Enemy bullets: the field's limits, the six motions and the constructors' angles and draws.
#include <cmath>
#include <functional>

#include "tests/field_fixture.h"

namespace {
using field_test::FieldTest;
using field_test::ListItems;
using field_test::LinksConsistent;
using field_test::TEST_SEED;

class EnemyBullet : public FieldTest {};

// 2/15 in single precision, widened: the stall brake as the game defines it.
constexpr double BRAKE = 0.13333334028720855712890625;

// Bullets in the order they were created (the list runs newest first).
std::vector<ENEMY_BULLET*> OldestFirst() {
    // ListItems walks from the head, where the newest bullet sits, so reversing it gives creation
    // order.
    auto items = ListItems(bullet_list);
    return {items.rbegin(), items.rend()};
}

// A start position and whether a bullet of speed 0 placed there is still in the list after one
// update.
struct BoundCase {
    double x, y;
    bool stays;
};

TEST_F(EnemyBullet, ABulletOnTheFieldStaysAndBeyondItIsRemoved) {
    // The field keeps a one-pixel margin on each side: -1, 401 and 601 stay, while -1.5, 401.5 and
    // 601.5 are removed.
    const BoundCase cases[] = {
        {-1, 300, true},     {401, 300, true},     {200, -1, true},     {200, 601, true},
        {401, 601, true},    {-1, -1, true},       {-1.5, 300, false},  {401.5, 300, false},
        {200, -1.5, false},  {200, 601.5, false},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "at (" << c.x << ", " << c.y << ")");
        NewBulletNormal(c.x, c.y, 0, 0);
        UpdateObjects();
        EXPECT_EQ(bullet_list.Size(), c.stays ? 1u : 0u);
        // Cleared between cases so that each case counts only its own bullet.
        ClearBullets();
    }
}

TEST_F(EnemyBullet, TheLimitIsTestedAfterTheMove) {
    // Starting on the edge at 400 and moving 1 per update, the bullet is at 401 (kept) after one
    // update and at 402 (removed) after the next.
    ENEMY_BULLET* b = NewBulletNormal(400, 300, 1, 0);
    UpdateObjects();
    ASSERT_EQ(bullet_list.head, b);
    EXPECT_EQ(b->x, 401);
    UpdateObjects();
    EXPECT_TRUE(bullet_list.Empty());

    NewBulletNormal(200, -5, 5, 1.570796);  // back inside after its first move
    NewBulletNormal(200, -5, 3, 1.570796);  // still above -1
    UpdateObjects();
    ASSERT_EQ(bullet_list.Size(), 1u);
    // 1.570796 is about 3e-7 short of π/2, so the sine differs from 1 by about 5e-14 and y from 0
    // by far less than 1e-9.
    EXPECT_NEAR(bullet_list.head->y, 0, 1e-9);
}

TEST_F(EnemyBullet, EveryClassLeavesThroughItsOwnUpdate) {
    // Every maker places its bullet at y 602, past the margin, with zero speed, radius or
    // amplitude, so only the class's own bounds test can remove it.
    const std::function<void()> makers[] = {
        [] { NewBulletNormal(200, 602, 0, 0); },
        [] { NewBulletCurve(200, 602, 0, 0, 1); },
        [] { NewBulletAccelAimed(200, 602, 0, 0); },
        [] { bullet_list.LinkAtHead(new ENEMY_BULLET_STALL(200, 602, 0, 0)); },
        [] { NewBulletSin(200, 602, 0, 0, 0, 0); },
        [] { NewBulletRollRing(1, 200, 602, 0, 0, 0); },
    };
    for (const auto& make : makers) {
        make();
        UpdateObjects();
        EXPECT_TRUE(bullet_list.Empty());
        ClearBullets();
    }
}

TEST_F(EnemyBullet, RemovalDuringTheWalkKeepsTheListWhole) {
    // The middle bullet, at y 700, is removed while the walk passes it; its neighbours must end up
    // linked to each other.
    ENEMY_BULLET* tail = NewBulletNormal(100, 100, 0, 0);
    NewBulletNormal(100, 700, 0, 0);
    ENEMY_BULLET* head = NewBulletNormal(100, 200, 0, 0);
    UpdateObjects();
    EXPECT_EQ(ListItems(bullet_list), (std::vector<ENEMY_BULLET*>{head, tail}));
    EXPECT_TRUE(LinksConsistent(bullet_list));
}

TEST_F(EnemyBullet, StallBrakesToTwoAndThenFliesAtTwo) {
    auto* b = new ENEMY_BULLET_STALL(0, 300, 7, 0);
    bullet_list.LinkAtHead(b);
    double expected_speed = 7;
    // Each update moves at the current speed, then brakes: after 37 updates the speed is 7 −
    // 37·(2/15) ≈ 2.067, so the 38th moves above 2 and leaves about 1.933.
    for (int frame = 1; frame <= 38; ++frame) {
        // Exact equality holds because the test subtracts the same BRAKE in the same order as the
        // bullet does.
        ASSERT_EQ(b->speed, expected_speed) << "before frame " << frame;
        ASSERT_GT(b->speed, 2);
        double x = b->x;
        b->Update();
        EXPECT_NEAR(b->x - x, expected_speed, 1e-12) << "frame " << frame;
        expected_speed -= BRAKE;
    }
    // The 38th frame moved just above 2 and left the speed just below it.
    EXPECT_EQ(b->speed, expected_speed);
    EXPECT_LT(b->speed, 2);
    double x = b->x;
    b->Update();  // 39th: moves at the undershot speed, then settles
    EXPECT_NEAR(b->x - x, expected_speed, 1e-12);
    EXPECT_EQ(b->speed, 2);
    for (int frame = 40; frame <= 45; ++frame) {
        x = b->x;
        b->Update();
        EXPECT_NEAR(b->x - x, 2, 1e-12) << "frame " << frame;
        EXPECT_EQ(b->speed, 2);
    }
    // At angle 0 the sine is 0, so braking never moves the bullet off its row.
    EXPECT_EQ(b->y, 300);
}

TEST_F(EnemyBullet, CurveAndAccelMoveFirstThenChange) {
    ENEMY_BULLET* curve = NewBulletCurve(100, 100, 2, 0.3, 1.2);
    curve->Update();
    EXPECT_EQ(curve->x, 100 + std::cos(0.3) * 2);
    EXPECT_EQ(curve->y, 100 + std::sin(0.3) * 2);
    for (int k = 2; k <= 30; ++k) curve->Update();
    // The angle turns by rate/60 after each move: 0.3 + 30·(1.2/60) = 0.9.
    EXPECT_NEAR(curve->angle, 0.3 + 30 * (1.2 / 60), 1e-12);
    EXPECT_EQ(curve->speed, 2);

    // From (200, 100) the ship at (200, 500) is straight below.
    ENEMY_BULLET* accel = NewBulletAccelAimed(200, 100, 1, 3);
    accel->Update();
    EXPECT_EQ(accel->y, 101);
    // Like the curve, the accelerating bullet moves first and then gains rate/60: 1 + 3/60 = 1.05,
    // so its second move reaches 102.05.
    EXPECT_DOUBLE_EQ(accel->speed, 1.05);
    accel->Update();
    EXPECT_DOUBLE_EQ(accel->y, 102.05);

    // A negative rate stops the bullet and sends it back.
    ENEMY_BULLET* braking = NewBulletAccelAimed(200, 100, 1, -6);
    // A rate of -6 takes off 0.1 per update: speed goes from 1 to -0.5 after 15 updates, y peaks
    // at 105.5 and is back near 104.5.
    for (int k = 0; k < 15; ++k) braking->Update();
    EXPECT_NEAR(braking->speed, -0.5, 1e-12);
    EXPECT_LT(braking->y, 100 + 5.5);
}

TEST_F(EnemyBullet, AimedConstructorsPointAtTheShip) {
    player_x = 250;
    player_y = 50;
    const double toward_ship = std::atan2(50.0 - 200.0, 250.0 - 100.0);
    EXPECT_EQ(NewBulletAimed(100, 200, 2)->angle, toward_ship);
    EXPECT_EQ(NewBulletAccelAimed(100, 200, 2, 1)->angle, toward_ship);
    auto* sin = static_cast<ENEMY_BULLET_SIN*>(NewBulletSinAimed(100, 200, 2, 10, 0.5));
    EXPECT_EQ(sin->angle, toward_ship);
    EXPECT_EQ(sin->center_x, 100);
    EXPECT_EQ(sin->center_y, 200);
    EXPECT_EQ(sin->amplitude, 10);
    EXPECT_EQ(sin->phase, 0.5);
    EXPECT_NEAR(toward_ship, -0.7853981633974483, 1e-15);  // up and to the right
}

TEST_F(EnemyBullet, RingAnglesAreEvenlySpacedFromTheBase) {
    // With a single bullet the ring is just the base angle.
    NewBulletRing(1, 50, 60, 3, 0.25);
    ASSERT_EQ(bullet_list.Size(), 1u);
    EXPECT_EQ(bullet_list.head->angle, 0.25);
    ClearBullets();

    NewBulletRing(4, 50, 60, 3, 0);
    auto four = OldestFirst();
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[0]->angle, 0);
    EXPECT_EQ(four[1]->angle, PI / 2);
    EXPECT_EQ(four[2]->angle, PI);
    // Compared approximately because 3π/2 computed two ways may differ in the last bit.
    EXPECT_DOUBLE_EQ(four[3]->angle, 3 * PI / 2);
    ClearBullets();

    // 22.5 degrees apart, not 22: the step is 360 / 16 taken as a real.
    const double base = 0.1;
    NewBulletRing(16, 50, 60, 3, base);
    auto sixteen = OldestFirst();
    ASSERT_EQ(sixteen.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_DOUBLE_EQ(sixteen[i]->angle, base + (22.5 * i / 360) * 2 * PI) << "bullet " << i;
        EXPECT_EQ(sixteen[i]->x, 50);
        EXPECT_EQ(sixteen[i]->y, 60);
        EXPECT_EQ(sixteen[i]->speed, 3);
        EXPECT_EQ(sixteen[i]->kind, BULLET_CLASS_NORMAL);
    }
    EXPECT_TRUE(LinksConsistent(bullet_list));
    ClearBullets();

    // A count of zero or less creates no bullets of either kind.
    NewBulletRing(0, 50, 60, 3, 0);
    NewBulletRing(-2, 50, 60, 3, 0);
    NewBulletRollRing(0, 50, 60, 3, 0, 10);
    EXPECT_TRUE(bullet_list.Empty());
}

TEST_F(EnemyBullet, RollRingOfTwoCirclesOnOppositeSides) {
    NewBulletRollRing(2, 200, 300, 1, 0, 15);
    auto two = OldestFirst();
    ASSERT_EQ(two.size(), 2u);
    auto* a = static_cast<ENEMY_BULLET_ROLL*>(two[0]);
    auto* b = static_cast<ENEMY_BULLET_ROLL*>(two[1]);
    EXPECT_EQ(bullet_list.head, b);  // bullet 0 was linked first
    EXPECT_EQ(a->phase, 0);
    EXPECT_DOUBLE_EQ(b->phase, PI);
    for (auto* r : {a, b}) {
        EXPECT_EQ(r->kind, BULLET_CLASS_ROLL);
        EXPECT_EQ(r->x, 200);
        EXPECT_EQ(r->y, 300);
        EXPECT_EQ(r->center_x, 200);
        EXPECT_EQ(r->center_y, 300);
        EXPECT_EQ(r->radius, 15);
        EXPECT_EQ(r->speed, 1);
        EXPECT_EQ(r->clockwise, 1);
    }
    // After one update each centre has moved 1 along angle 0 to 201, with a on the circle at +15
    // and b at −15.
    UpdateObjects();
    // The centre moves first; the bullets sit on the circle at their old phases.
    EXPECT_EQ(a->center_x, 201);
    EXPECT_EQ(a->x, 216);
    EXPECT_EQ(a->y, 300);
    EXPECT_NEAR(b->x, 186, 1e-9);
    EXPECT_NEAR(b->y, 300, 1e-4);
    EXPECT_NEAR(a->phase, 0.20943946666666668, 1e-15);
}

TEST_F(EnemyBullet, RollPhaseShrinksWhenNotClockwise) {
    auto* r = new ENEMY_BULLET_ROLL(200, 300, 0, 0, 10, 1, 0);
    bullet_list.LinkAtHead(r);
    // The position uses the starting phase of 1; only afterwards does the phase drop by the step,
    // as the false direction flag makes it shrink.
    r->Update();
    EXPECT_EQ(r->x, 200 + std::cos(1.0) * 10);
    EXPECT_EQ(r->y, 300 + std::sin(1.0) * 10);
    EXPECT_EQ(r->phase, 1 - 0.20943946666666668);
}

TEST_F(EnemyBullet, RollIsRemovedWhenItsOrbitLeavesTheField) {
    // Radius 15 around (5, 300): x < -1 first at the phase of 120 degrees, the 11th update.
    NewBulletRollRing(1, 5, 300, 0, 0, 15);
    // With speed 0 the centre stays at (5, 300) and only the phase advances, so the first ten
    // updates keep the bullet inside.
    for (int update = 1; update <= 10; ++update) {
        UpdateObjects();
        ASSERT_EQ(bullet_list.Size(), 1u) << "update " << update;
    }
    UpdateObjects();
    EXPECT_TRUE(bullet_list.Empty());
}

TEST_F(EnemyBullet, SinStartsOnItsLineAndSwingsLeftWhenFiredDown) {
    auto* s = static_cast<ENEMY_BULLET_SIN*>(NewBulletSin(200, 100, 2, PI / 2, 10, 0));
    // At phase 0 the sideways offset is zero, so after the first update the bullet sits on its
    // centre line.
    s->Update();
    EXPECT_EQ(s->center_y, 100 + std::sin(PI / 2) * 2);
    EXPECT_EQ(s->x, s->center_x);
    EXPECT_EQ(s->y, s->center_y);
    s->Update();
    EXPECT_NEAR(s->x, s->center_x - 10 * std::sin(0.20943946666666668), 1e-5);
    EXPECT_LT(s->x, s->center_x);
    EXPECT_NEAR(s->phase, 2 * 0.20943946666666668, 1e-15);
}

TEST_F(EnemyBullet, SinIsKeptOrRemovedByItsOwnPositionNotItsCentre) {
    // After the second update x is about 0.5 − 10·sin(0.209) ≈ -1.58, past the -1 margin.
    NewBulletSin(0.5, 300, 0, PI / 2, 10, 0);  // centre inside, swings out on its 2nd update
    UpdateObjects();
    EXPECT_EQ(bullet_list.Size(), 1u);
    UpdateObjects();
    EXPECT_TRUE(bullet_list.Empty());

    // With amplitude -10 at phase π/2 the offset is +10, putting the bullet at x 5 while its
    // centre stays at -5.
    auto* out = static_cast<ENEMY_BULLET_SIN*>(NewBulletSin(-5, 300, 0, PI / 2, -10, PI / 2));
    UpdateObjects();
    ASSERT_EQ(bullet_list.head, out);  // centre outside, bullet 10 pixels inside
    EXPECT_NEAR(out->x, 5, 1e-6);
}

TEST_F(EnemyBullet, Burst64DrawsAngleThenSpeedForEachBullet) {
    InitRandom(TEST_SEED);
    double angles[64];
    double speeds[64];
    for (int i = 0; i < 64; ++i) {
        // Replays the stream from the same seed: one draw for the angle, then one for the speed in
        // [1.5, 3.5), bullet by bullet.
        angles[i] = RandUnit() * 6.283184;
        speeds[i] = RandUnit() * 2 + 1.5;
    }
    InitRandom(TEST_SEED);
    uint64_t before = RandDrawCount();
    NewBulletBurst64(120, 80);
    EXPECT_EQ(RandDrawCount() - before, 128u);
    auto bullets = OldestFirst();
    ASSERT_EQ(bullets.size(), 64u);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(bullets[i]->angle, angles[i]) << "bullet " << i;
        EXPECT_EQ(bullets[i]->speed, speeds[i]) << "bullet " << i;
        EXPECT_EQ(bullets[i]->x, 120);
        EXPECT_EQ(bullets[i]->y, 80);
    }
}

TEST_F(EnemyBullet, ClearBulletsEmptiesTheListWhateverItHolds) {
    ClearBullets();
    EXPECT_TRUE(bullet_list.Empty());
    NewBulletRing(16, 200, 200, 2, 0);
    UpdateObjects();
    // Bullets made this frame are in the list before any update has run, and ClearBullets must
    // remove them too.
    NewBulletRollRing(3, 200, 200, 1, 0, 10);  // made this frame, never updated
    ClearBullets();
    EXPECT_TRUE(bullet_list.Empty());
}

}  // namespace
