// Rolling fire: rings of bullets circling a centre that flies away from the enemy.
#include "enemy/enemy.h"
#include "fire/pattern_catalogue.h"
#include "fire/pattern_shapes.h"

namespace {
// The most common shape: a pair circling 15 pixels from a centre that heads for the player.
void FireAimedPair(const ENEMY_BODY& enemy) {
    NewBulletRollRing(2, enemy.x, enemy.y, 2, AimAtPlayer(enemy.x, enemy.y), 15);
}

void FireAimedFive(const ENEMY_BODY& enemy) {
    NewBulletRollRing(5, enemy.x, enemy.y, 2, AimAtPlayer(enemy.x, enemy.y), 30);
}

bool InTwoWindows(int count, int width, int step) {
    return EveryBefore(count, 30, 30 + width, step) || EveryBefore(count, 90, 90 + width, step);
}
}  // namespace

void Pattern33(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 60, 90, 120, 150})) return;
    FireAimedPair(enemy);
}

void Pattern34(ENEMY_BODY& enemy) {
    if (!InTwoWindows(enemy.count, 30, 10)) return;
    FireAimedPair(enemy);
}

void Pattern42(ENEMY_BODY& enemy) {
    if (!InTwoWindows(enemy.count, 10, 2)) return;
    FireAimedPair(enemy);
}

void Pattern43(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 90, 3)) return;
    FireAimedPair(enemy);
}

void Pattern40(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90, 150})) return;
    FireAimedFive(enemy);
}

void Pattern41(ENEMY_BODY& enemy) {
    if (!InTwoWindows(enemy.count, 30, 10)) return;
    FireAimedFive(enemy);
}

void Pattern35(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90, 150})) return;
    double aim = AimAtPlayer(enemy.x, enemy.y);
    NewBulletRollRing(2, enemy.x, enemy.y, 2, aim - DEG_20, 15);
    NewBulletRollRing(2, enemy.x, enemy.y, 2, aim, 15);
    NewBulletRollRing(2, enemy.x, enemy.y, 2, aim + DEG_20, 15);
}

// The random rotation is drawn in degrees and added before the conversion.
void Pattern36(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90, 150})) return;
    double rotation = RandUnit() * 360;
    for (int k = 0; k < 360; k += 60) {
        NewBulletRollRing(2, enemy.x, enemy.y, 2, DegreesToAngle(k + rotation), 15);
    }
}

void Pattern37(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 120, 6)) return;
    NewBulletRollRing(2, enemy.x, enemy.y, 2, RandUnit() * DEG_360, 15);
}

// Turns 6° per frame, starting to the left (PI) at count 30.
void Pattern38(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 91, 3)) return;
    NewBulletRollRing(2, enemy.x, enemy.y, 2, (2 * enemy.count) * PI / 60, 15);
}

// A ring of three on one side of the aim, a pair on the other.
void Pattern39(ENEMY_BODY& enemy) {
    if (!InTwoWindows(enemy.count, 30, 15)) return;
    double aim = AimAtPlayer(enemy.x, enemy.y);
    NewBulletRollRing(3, enemy.x, enemy.y, 2, aim + DEG_20, 15);
    NewBulletRollRing(2, enemy.x, enemy.y, 2, aim - DEG_20, 15);
}

// Five rings of five whose centres leave 72° apart at a random rotation, one draw per firing.
void Pattern44(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 150})) return;
    double rotation = RandUnit() * DEG_360;
    for (int i = 0; i < 5; ++i) {
        NewBulletRollRing(5, enemy.x, enemy.y, 4, i * DEG_72 + rotation, 30);
    }
}
