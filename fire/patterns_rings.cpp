// Fire that ignores the player: rings, spirals, turning crosses, swings, straight drops and guns.
#include <initializer_list>

#include "core/detmath.h"
#include "enemy/enemy.h"
#include "fire/pattern_catalogue.h"
#include "fire/pattern_shapes.h"

namespace {
// A cross of four directions 90° apart, the first at `degrees` (an integer until converted).
void FireCross(const ENEMY_BODY& enemy, int degrees) {
    for (int i = 0; i < 4; ++i) {
        NewBulletNormal(enemy.x, enemy.y, 2, DegreesToAngle(degrees + 90 * i));
    }
}

// One gun of pattern 74: a line of six bullets of rising speed along each of its directions.
void FireLinesFrom(double gun_x, double gun_y, std::initializer_list<int> directions) {
    for (int degrees : directions) {
        for (int i = 0; i < 6; ++i) {
            NewBulletNormal(gun_x, gun_y, 2 + i * SPEED_STEP_0_4, DegreesToAngle(degrees));
        }
    }
}

// A three-way star starting at `degrees`.
void FireStar3(double gun_x, double gun_y, int degrees) {
    NewBulletNormal(gun_x, gun_y, 2, DegreesToAngle(degrees));
    NewBulletNormal(gun_x, gun_y, 2, DegreesToAngle(degrees + 120));
    NewBulletNormal(gun_x, gun_y, 2, DegreesToAngle(degrees + 240));
}
}  // namespace

// A ring of 16 whose first bullet points at the player.
void Pattern4(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90, 150})) return;
    NewBulletRing(16, enemy.x, enemy.y, 2, AimAtPlayer(enemy.x, enemy.y));
}

void Pattern8(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90, 150})) return;
    NewBulletRing(16, enemy.x, enemy.y, 2, RandUnit() * DEG_360);
}

void Pattern28(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90, 150})) return;
    NewBulletRing(32, enemy.x, enemy.y, 2, RandUnit() * DEG_360);
}

// A spiral: 12° further each frame, starting at 2 × PI (pointing right).
void Pattern7(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 91, 1)) return;
    NewBulletNormal(enemy.x, enemy.y, 2, (2 * enemy.count) * PI / 30);
}

// Both crosses start upright at count 30; 31 turns 3° per frame, 32 turns 12°.
void Pattern31(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 91, 2)) return;
    FireCross(enemy, 3 * enemy.count - 90);
}

void Pattern32(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 91, 2)) return;
    FireCross(enemy, 12 * enemy.count - 360);
}

// Swings between 150° and 30° around straight down, once every 40 frames.
void Pattern56(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 91, 2)) return;
    double swing = vcos(DegreesToAngle(9 * enemy.count - 270));
    NewBulletNormal(enemy.x, enemy.y, 2, swing * DEG_60 + DEG_90);
}

void Pattern72(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 60, 90, 120, 150})) return;
    NewBulletNormal(enemy.x, enemy.y, SPEED_1_2, DEG_90);
}

void Pattern73(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 90, 5)) return;
    NewBulletNormal(enemy.x, enemy.y, 3.5, DEG_90);
}

// Two guns fanning downwards and outwards, the left one first.
void Pattern74(ENEMY_BODY& enemy) {
    if (enemy.count != 30) return;
    FireLinesFrom(enemy.x - 15, enemy.y, {90, 120, 150});
    FireLinesFrom(enemy.x + 15, enemy.y, {90, 60, 30});
}

// Two guns whose stars turn 6° per frame in opposite senses, the right one first.
void Pattern76(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 91, 3)) return;
    FireStar3(enemy.x + 20, enemy.y, 6 * (enemy.count - 30));
    FireStar3(enemy.x - 20, enemy.y, 6 * (60 - enemy.count));
}
