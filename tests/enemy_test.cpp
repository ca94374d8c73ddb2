// Enemy bodies: the widened field, the update contract and the six movement laws.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tests/field_fixture.h"

namespace {
using field_test::FieldTest;
using field_test::ListItems;
using field_test::LinksConsistent;
using field_test::SILENT_PATTERN;

// FieldTest's SetUp resets the globals, seeds the random generator and installs a recording
// headless platform, so every test starts with empty lists.
class EnemyBody : public FieldTest {};

// Each UpdateObjects call is one game frame for every list.
void Frames(int n) {
    for (int i = 0; i < n; ++i) UpdateObjects();
}

struct BoundCase {
    double x, y;
    bool stays;
};

TEST_F(EnemyBody, ABodyOnTheWidenedFieldStaysAndBeyondItIsRemoved) {
    // At speed 0 a body stays where it is made, so these cases show the kept area: x from -20 to
    // 420 and y from -20 to 620, edges included; half a pixel past any edge removes the body.
    const BoundCase cases[] = {
        {420, 300, true},    {-20, 300, true},     {200, 620, true},    {200, -20, true},
        {420, 620, true},    {-20, -20, true},     {420.5, 300, false}, {-20.5, 300, false},
        {200, 620.5, false}, {200, -20.5, false},  {1e9, 300, false},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "at (" << c.x << ", " << c.y << ")");
        ENEMY_BODY* enemy = NewEnemyLinear(c.x, c.y, 0, 0, SILENT_PATTERN);
        UpdateObjects();
        if (c.stays) {
            ASSERT_EQ(enemy_list.head, enemy);
            EXPECT_EQ(enemy->count, 1);
        } else {
            EXPECT_TRUE(enemy_list.Empty());
        }
        // Each case runs alone, so the head check above looks at the only enemy.
        ClearEnemies();
    }
}

TEST_F(EnemyBody, TheBoundIsTestedAfterTheMove) {
    // 419 plus 1 lands exactly on the edge at 420 and the body stays; the next move to 421 removes
    // it.
    ENEMY_BODY* leaving = NewEnemyLinear(419, 300, 1, 0, SILENT_PATTERN);
    UpdateObjects();
    ASSERT_EQ(enemy_list.head, leaving);
    EXPECT_EQ(leaving->x, 420);
    UpdateObjects();
    EXPECT_TRUE(enemy_list.Empty());

    // Created outside and brought in by its first move: never seen outside, so it stays.
    ENEMY_BODY* entering = NewEnemyLinear(200, -21, 2, 1.570796, SILENT_PATTERN);
    UpdateObjects();
    EXPECT_EQ(enemy_list.head, entering);
}

// Every class must run the field test in its own Update, whatever its movement.
TEST_F(EnemyBody, EveryClassLeavesThroughItsOwnUpdate) {
    // Each body starts 0.5 to 1 pixel past an edge and either holds still or moves outward on its
    // first update, so that update must remove it.
    const std::function<ENEMY_BODY*()> makers[] = {
        [] { return NewEnemyLinear(200, 621, 0, 0, SILENT_PATTERN); },
        [] { return NewEnemyStopToBack(421, 300, SILENT_PATTERN); },
        [] { return NewEnemyLinearToTurn(-21, 300, 0, 0, 120, 1, SILENT_PATTERN); },
        [] { return NewEnemyLinearAccel(200, -21, 0, 0, 0, SILENT_PATTERN); },
        [] { return NewEnemyForwardToStop(200, 619, SILENT_PATTERN); },  // sinks 1.5 to 620.5
        [] { return NewEnemyCurve(421, 300, 0, 0, 1, SILENT_PATTERN); },
    };
    for (const auto& make : makers) {
        make();
        UpdateObjects();
        EXPECT_TRUE(enemy_list.Empty());
        ClearEnemies();
    }
}

TEST_F(EnemyBody, RemovalDuringTheWalkKeepsTheListWhole) {
    // Newest first: the walk meets the head, the middle and the tail leaving in turn.
    for (int leaving = 0; leaving < 3; ++leaving) {
        SCOPED_TRACE(leaving);
        ENEMY_BODY* made[3];
        for (int i = 0; i < 3; ++i) {
            // Bodies go in at the head, so made[2] is the head and made[0] the tail; leaving = l
            // puts made[2 - l] at x = 500, outside the field.
            double x = (2 - i == leaving) ? 500 : 100 + 50 * i;
            made[i] = NewEnemyLinear(x, 300, 0, 0, SILENT_PATTERN);
        }
        UpdateObjects();
        auto items = ListItems(enemy_list);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_TRUE(LinksConsistent(enemy_list));
        // Each survivor updated exactly once shows the walk neither skipped nor repeated the
        // neighbour of the removed body.
        for (ENEMY_BODY* e : items) EXPECT_EQ(e->count, 1);
        for (int i = 0; i < 3; ++i) {
            if (2 - i != leaving) {
                EXPECT_NE(std::find(items.begin(), items.end(), made[i]), items.end());
            }
        }
        ClearEnemies();
    }
}

// Pattern 0 fires one aimed bullet at speed 2 on counts 30, 60, 90, 120 and 150.
constexpr int AIMED_PATTERN = 0;
// Pattern 6 leaves a line-dropping sub-emitter on counts 30, 90 and 150.
constexpr int TATENAGA_PATTERN = 6;

TEST_F(EnemyBody, ThePatternSeesTheMovedEnemyAndTheCountBeforeItGrows) {
    ENEMY_BODY* e = NewEnemyLinear(100, 100, 1, 0, AIMED_PATTERN);
    Frames(30);  // counts 0 ... 29
    EXPECT_TRUE(bullet_list.Empty());
    // Called directly, not through UpdateObjects, so the new bullet is not moved and its starting
    // point can be read: the move from 130 to 131 comes first, then the pattern fires at count 30,
    // then the count becomes 31.
    e->Update();  // count 30, the enemy's 31st frame
    ASSERT_EQ(bullet_list.Size(), 1u);
    EXPECT_EQ(bullet_list.head->x, 131);
    EXPECT_EQ(bullet_list.head->y, 100);
    EXPECT_EQ(bullet_list.head->angle, std::atan2(player_y - 100, player_x - 131));
    EXPECT_EQ(e->count, 31);
}

TEST_F(EnemyBody, AnEnemyLeavingInItsFiringFrameDoesNotFire) {
    // After 31 moves of 1 pixel: exactly on the bound (fires), or half a pixel past it (gone).
    for (double start : {389.0, 389.5}) {
        SCOPED_TRACE(start);
        ENEMY_BODY* e = NewEnemyLinear(start, 300, 1, 0, AIMED_PATTERN);
        Frames(30);
        ASSERT_EQ(e->x, start + 30);
        ASSERT_TRUE(bullet_list.Empty());
        e->Update();  // on its own: a bullet fired at x = 420 would go in the bullet pass
        bool on_bound = start == 389.0;
        // 389 + 31 = 420 keeps the body and its shot; 389.5 + 31 = 420.5 removes the body before
        // its pattern runs.
        EXPECT_EQ(enemy_list.Empty(), !on_bound);
        EXPECT_EQ(bullet_list.Size(), on_bound ? 1u : 0u);
        ClearBullets();
        ClearEnemies();
    }
}

TEST_F(EnemyBody, WhatAPatternMakesIsUpdatedInTheSameFrame) {
    player_x = 200;
    player_y = 500;
    NewEnemyStopToBack(200, 100, AIMED_PATTERN);
    NewEnemyStopToBack(300, 100, TATENAGA_PATTERN);
    // StopToBack holds still until count 180, so both patterns fire from their starting points.
    Frames(31);  // the 31st frame has count 30: both fire
    // The aimed bullet, fired straight down, has moved 2 pixels; the sub-emitter has run and its
    // leader (twice the speed) has moved too.
    ASSERT_EQ(sub_list.Size(), 1u);
    ENEMY_BULLET* leader = sub_list.head->child;
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->speed, 4);
    // The leader has speed 4 and has moved once, by cos(angle) * 4 along x.
    EXPECT_NEAR(leader->x, 300 + std::cos(leader->angle) * 4, 1e-9);
    ASSERT_EQ(bullet_list.Size(), 2u);
    // The list holds the leader and the aimed bullet in either order.
    ENEMY_BULLET* aimed = bullet_list.head == leader ? bullet_list.head->next : bullet_list.head;
    EXPECT_EQ(aimed->x, 200);
    // The player at (200, 500) is straight below, so the aimed bullet moved 2 pixels down from y =
    // 100.
    EXPECT_NEAR(aimed->y, 102, 1e-12);
}

TEST_F(EnemyBody, NewEnemiesGoAtTheHeadWithTheirStartingValues) {
    ENEMY_BODY* first = NewEnemyLinearAccel(10, 20, 4, 1.5, -6, 7);
    ENEMY_BODY* second = NewEnemyForwardToStop(30, 40, 8);
    ASSERT_EQ(ListItems(enemy_list), (std::vector<ENEMY_BODY*>{second, first}));
    EXPECT_TRUE(LinksConsistent(enemy_list));
    // The cast relies on NewEnemyLinearAccel making that class.
    auto* accel = static_cast<ENEMY_ACTION_LINEAR_ACCEL*>(first);
    EXPECT_EQ(accel->x, 10);
    EXPECT_EQ(accel->y, 20);
    EXPECT_EQ(accel->speed, 4);
    EXPECT_EQ(accel->angle, 1.5);
    EXPECT_EQ(accel->accel, -6);
    EXPECT_EQ(accel->pattern, 7);
    EXPECT_EQ(accel->count, 0);
    EXPECT_EQ(accel->hp, 2);
    EXPECT_EQ(second->hp, 2);
}

TEST_F(EnemyBody, ClearEnemiesEmptiesAnyList) {
    ClearEnemies();
    EXPECT_TRUE(enemy_list.Empty());
    for (int i = 0; i < 5; ++i) NewEnemyStopToBack(100 + i, 100, SILENT_PATTERN);
    ClearEnemies();
    EXPECT_TRUE(enemy_list.Empty());
}

TEST_F(EnemyBody, StopToBackWaitsThenDriftsUpFasterAndFaster) {
    ENEMY_BODY* e = NewEnemyStopToBack(200, 150, SILENT_PATTERN);
    Frames(181);  // counts 0 ... 180
    EXPECT_EQ(e->y, 150);
    EXPECT_EQ(e->count, 181);
    Frames(1);  // count 181
    // From count 181 the upward speed grows by 0.05 each frame, so the drops are 0.05 and then
    // 0.1.
    EXPECT_DOUBLE_EQ(e->y, 150 - 0.05);
    Frames(1);  // count 182
    EXPECT_DOUBLE_EQ(e->y, 150 - 0.05 - 0.1);
    EXPECT_EQ(e->x, 200);
}

TEST_F(EnemyBody, ForwardToStopSinksHangsAndRises) {
    ENEMY_BODY* e = NewEnemyForwardToStop(120, 0, SILENT_PATTERN);
    Frames(1);
    EXPECT_EQ(e->y, 1.5);
    Frames(59);  // up to count 59
    // 45.75 is 1.5 + 1.475 + ... + 0.025: sixty moves whose speed falls by 0.025 each frame.
    EXPECT_NEAR(e->y, 45.75, 1e-12);
    double resting = e->y;
    Frames(181);  // counts 60 ... 240
    EXPECT_EQ(e->y, resting);
    Frames(1);  // count 241
    // From count 241 it rises by 0.025 and then 0.05, the speed growing by 0.025 per frame.
    EXPECT_NEAR(e->y, 45.725, 1e-12);
    Frames(1);  // count 242
    EXPECT_NEAR(e->y, 45.675, 1e-12);
    EXPECT_EQ(e->x, 120);
}

TEST_F(EnemyBody, LinearToTurnMakesAUTurnOverFifteenFrames) {
    for (int clockwise : {1, 0}) {
        SCOPED_TRACE(clockwise);
        const double step = clockwise ? ENEMY_TURN_STEP : -ENEMY_TURN_STEP;
        auto* e = static_cast<ENEMY_ACTION_LINEAR_TO_TURN*>(
            NewEnemyLinearToTurn(200, 100, 2, PI / 2, 120, clockwise, SILENT_PATTERN));
        Frames(120);  // counts 0 ... 119: straight down
        EXPECT_EQ(e->angle, PI / 2);
        // Straight down at speed 2 for 120 frames gives y = 100 + 240; x is only near 200 because
        // cos(PI / 2) is not exactly zero in floating point.
        EXPECT_NEAR(e->x, 200, 1e-3);
        EXPECT_NEAR(e->y, 340, 1e-9);
        for (int count = 120; count < 135; ++count) {
            double x = e->x;
            double y = e->y;
            Frames(1);
            // Count 120 gives the first step, so after count 134 fifteen steps make half a turn: 3
            // PI / 2 clockwise, -PI / 2 otherwise.
            double turned = PI / 2 + (count - 119) * step;
            EXPECT_NEAR(e->angle, turned, 1e-12) << "count " << count;
            // This frame's move already uses this frame's turn.
            EXPECT_NEAR(e->x - x, std::cos(turned) * 2, 1e-9) << "count " << count;
            EXPECT_NEAR(e->y - y, std::sin(turned) * 2, 1e-9) << "count " << count;
        }
        double heading = e->angle;
        EXPECT_NEAR(heading, clockwise ? 3 * PI / 2 : -PI / 2, 1e-9);
        double y = e->y;
        Frames(10);
        EXPECT_EQ(e->angle, heading);
        // Heading up at speed 2, ten frames raise the body by 20.
        EXPECT_NEAR(e->y, y - 20, 1e-6);
        ClearEnemies();
    }
}

TEST_F(EnemyBody, CurveTurnsAQuarterDegreeAfterEachMove) {
    for (int clockwise : {1, 0}) {
        SCOPED_TRACE(clockwise);
        const double start = 0.7;
        auto* e = static_cast<ENEMY_ACTION_CURVE*>(NewEnemyCurve(100, 100, 1.5, start, clockwise, SILENT_PATTERN));
        const double sign = clockwise ? 1 : -1;
        Frames(1);
        // Exact equality shows the first move used the starting angle, before any turn.
        EXPECT_EQ(e->x, 100 + std::cos(start) * 1.5);
        EXPECT_EQ(e->y, 100 + std::sin(start) * 1.5);
        int done = 1;
        for (int k : {2, 10, 100}) {
            Frames(k - done);
            done = k;
            // After k updates the angle has moved k steps, positive when clockwise and negative
            // otherwise.
            EXPECT_NEAR(e->angle - start, sign * k * 0.004363322222222222, 1e-12) << k << " updates";
        }
        ClearEnemies();
    }
}

TEST_F(EnemyBody, LinearAccelRunsStopsAndBacksAway) {
    auto* e = static_cast<ENEMY_ACTION_LINEAR_ACCEL*>(NewEnemyLinearAccel(200, 100, 4, PI / 2, -6, SILENT_PATTERN));
    Frames(1);
    EXPECT_EQ(e->y, 100 + std::sin(PI / 2) * 4);  // the starting speed moves first
    // With accel -6 the speed falls by 0.1 per frame: 3.9 after one frame, 0 after 40, -0.1 after
    // 41, when the body starts moving back.
    EXPECT_NEAR(e->speed, 3.9, 1e-12);
    Frames(39);
    EXPECT_NEAR(e->speed, 0, 1e-9);
    double turning_point = e->y;
    Frames(1);
    EXPECT_NEAR(e->speed, -0.1, 1e-9);
    Frames(5);
    EXPECT_LT(e->y, turning_point);
    EXPECT_NEAR(e->x, 200, 1e-3);
}

}  // namespace
