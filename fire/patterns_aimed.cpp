// Aimed fire: single aimed shots on a schedule (some accelerating) and fans at fixed offsets.
#include <cstddef>

#include "enemy/enemy.h"
#include "fire/pattern_catalogue.h"
#include "fire/pattern_shapes.h"

namespace {
// One aimed bullet at one count. `accel` (per 60 frames) is read by ACCEL shots only.
struct AimedShot {
    int count;
    BulletClass kind;
    double speed;
    double accel;
};

constexpr BulletClass PLAIN = BULLET_CLASS_NORMAL;
constexpr BulletClass ACCEL = BULLET_CLASS_ACCEL;

constexpr AimedShot PATTERN_0_SHOTS[] = {
    {30, PLAIN, 2, 0}, {60, PLAIN, 2, 0}, {90, PLAIN, 2, 0}, {120, PLAIN, 2, 0}, {150, PLAIN, 2, 0},
};

// Two bursts of five, each shot faster than the one before.
constexpr AimedShot PATTERN_10_SHOTS[] = {
    {30, PLAIN, 2, 0},
    {34, PLAIN, 2.4000000953674316, 0},
    {38, PLAIN, 2.799999952316284, 0},
    {42, PLAIN, 3.200000047683716, 0},
    {46, PLAIN, 3.5999999046325684, 0},
    {90, PLAIN, 2, 0},
    {94, PLAIN, 2.4000000953674316, 0},
    {98, PLAIN, 2.799999952316284, 0},
    {102, PLAIN, 3.200000047683716, 0},
    {106, PLAIN, 3.5999999046325684, 0},
};

constexpr AimedShot PATTERN_63_SHOTS[] = {
    {30, ACCEL, 1, 1}, {60, ACCEL, 1, 1}, {90, ACCEL, 1, 1}, {120, ACCEL, 1, 1}, {150, ACCEL, 1, 1},
};

// Every accelerating shot reaches speed 2 at 60 frames old, so each burst bunches up; the last
// shot of a burst is a plain one already at 2.
constexpr AimedShot PATTERN_64_SHOTS[] = {
    {30, ACCEL, 0, 2}, {34, ACCEL, 0.5, 1.5}, {38, ACCEL, 1, 1}, {42, ACCEL, 1.5, 0.5}, {46, PLAIN, 2, 0},
    {90, ACCEL, 0, 2}, {94, ACCEL, 0.5, 1.5}, {98, ACCEL, 1, 1}, {102, ACCEL, 1.5, 0.5}, {106, PLAIN, 2, 0},
};

// Fast at first, then it stops and comes back the way it came.
constexpr AimedShot PATTERN_65_SHOTS[] = {
    {30, ACCEL, 10, -8}, {60, ACCEL, 10, -8}, {90, ACCEL, 10, -8}, {120, ACCEL, 10, -8}, {150, ACCEL, 10, -8},
};

template <size_t N>
void FireAimedShots(const ENEMY_BODY& enemy, const AimedShot (&shots)[N]) {
    for (const AimedShot& shot : shots) {
        if (shot.count != enemy.count) continue;
        if (shot.kind == ACCEL) {
            NewBulletAccelAimed(enemy.x, enemy.y, shot.speed, shot.accel);
        } else {
            NewBulletAimed(enemy.x, enemy.y, shot.speed);
        }
    }
}
}  // namespace

void Pattern0(ENEMY_BODY& enemy) { FireAimedShots(enemy, PATTERN_0_SHOTS); }
void Pattern10(ENEMY_BODY& enemy) { FireAimedShots(enemy, PATTERN_10_SHOTS); }
void Pattern63(ENEMY_BODY& enemy) { FireAimedShots(enemy, PATTERN_63_SHOTS); }
void Pattern64(ENEMY_BODY& enemy) { FireAimedShots(enemy, PATTERN_64_SHOTS); }
void Pattern65(ENEMY_BODY& enemy) { FireAimedShots(enemy, PATTERN_65_SHOTS); }

void Pattern1(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 40, 2) && !EveryBefore(enemy.count, 90, 100, 2)) return;
    NewBulletAimed(enemy.x, enemy.y, 2);
}

// An aimed shot and a second one anywhere within 15 degrees of it.
void Pattern21(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 60, 90, 120, 150})) return;
    double aim = AimAtPlayer(enemy.x, enemy.y);
    NewBulletAimed(enemy.x, enemy.y, 2);
    NewBulletNormal(enemy.x, enemy.y, 2, aim + RandomOffset(DEG_30, DEG_15));
}

void Pattern2(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 60, 90, 120, 150})) return;
    double aim = AimAtPlayer(enemy.x, enemy.y);
    NewBulletNormal(enemy.x, enemy.y, 2, aim - DEG_3);
    NewBulletNormal(enemy.x, enemy.y, 2, aim);
    NewBulletNormal(enemy.x, enemy.y, 2, aim + DEG_3);
}

// Seven bullets one degree apart, from aim + 3° down to aim − 3°.
void Pattern5(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90, 150})) return;
    double aim = AimAtPlayer(enemy.x, enemy.y);
    for (int i = 0; i < 7; ++i) {
        NewBulletNormal(enemy.x, enemy.y, 2, aim - DegreesToAngle(i - 3));
    }
}

// Six pairs that open from 10° to 30° on both sides, leaving a gap around the aim.
void Pattern24(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90})) return;
    double aim = AimAtPlayer(enemy.x, enemy.y);
    for (int k = 10; k <= 30; k += 4) {
        NewBulletNormal(enemy.x, enemy.y, 2, aim + DegreesToAngle(k));
        NewBulletNormal(enemy.x, enemy.y, 2, aim - DegreesToAngle(k));
    }
}

// Six bullets 8° apart, none straight at the player.
void Pattern26(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90, 150})) return;
    double aim = AimAtPlayer(enemy.x, enemy.y);
    for (int k = -20; k <= 20; k += 8) {
        NewBulletNormal(enemy.x, enemy.y, 2, aim + DegreesToAngle(k));
    }
}

// A line of six aimed bullets of rising speed.
void Pattern23(ENEMY_BODY& enemy) {
    if (enemy.count != 5) return;
    for (int i = 0; i < 6; ++i) {
        NewBulletAimed(enemy.x, enemy.y, 3 + i * SPEED_STEP_0_4);
    }
}

// Four such lines, at ±10° and ±30° from the aim.
void Pattern25(ENEMY_BODY& enemy) {
    if (enemy.count != 30) return;
    double aim = AimAtPlayer(enemy.x, enemy.y);
    for (int k = -30; k <= 30; k += 20) {
        for (int i = 0; i < 6; ++i) {
            NewBulletNormal(enemy.x, enemy.y, 3 + i * SPEED_STEP_0_4, aim + DegreesToAngle(k));
        }
    }
}
