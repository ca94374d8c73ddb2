// Weaving fire: bullets that swing across a straight line as they fly.
#include "enemy/enemy.h"
#include "fire/pattern_catalogue.h"
#include "fire/pattern_shapes.h"

namespace {
bool InTwoShortBursts(int count) { return EveryBefore(count, 30, 40, 2) || EveryBefore(count, 90, 100, 2); }

// A fixed six-way star of weaving bullets.
void FireStar6(const ENEMY_BODY& enemy, double amplitude) {
    for (int k = 0; k < 360; k += 60) {
        NewBulletSin(enemy.x, enemy.y, 2, DegreesToAngle(k), amplitude, 0);
    }
}
}  // namespace

// An aimed pair in opposite phase: the two braid around one line.
void Pattern45(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 60, 90, 120, 150})) return;
    NewBulletSinAimed(enemy.x, enemy.y, 2, 15, 0);
    NewBulletSinAimed(enemy.x, enemy.y, 2, 15, PI);
}

void Pattern46(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 60, 90, 120, 150})) return;
    NewBulletSinAimed(enemy.x, enemy.y, 2, 15, 0);
    NewBulletSinAimed(enemy.x, enemy.y, 2, 15, DEG_60);
}

void Pattern49(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 60, 90, 120, 150})) return;
    NewBulletSinAimed(enemy.x, enemy.y, 2, 30, 0);
    NewBulletSinAimed(enemy.x, enemy.y, 2, 30, PI);
}

void Pattern47(ENEMY_BODY& enemy) {
    if (!InTwoShortBursts(enemy.count)) return;
    NewBulletSinAimed(enemy.x, enemy.y, 2, 15, 0);
}

void Pattern48(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 90, 3)) return;
    NewBulletSinAimed(enemy.x, enemy.y, 2, 15, 0);
}

// Six braided pairs 60° apart; the random rotation is in degrees, added before the conversion.
void Pattern50(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90, 150})) return;
    double rotation = RandUnit() * 360;
    for (int k = 0; k < 360; k += 60) {
        double angle = DegreesToAngle(k + rotation);
        NewBulletSin(enemy.x, enemy.y, 2, angle, 15, 0);
        NewBulletSin(enemy.x, enemy.y, 2, angle, 15, PI);
    }
}

void Pattern51(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 120, 6)) return;
    double direction = DegreesToAngle(RandUnit() * 360);
    NewBulletSin(enemy.x, enemy.y, 2, direction, 15, 0);
    NewBulletSin(enemy.x, enemy.y, 2, direction, 15, DEG_60);
}

// From right at count 30 through straight down to left at count 90.
void Pattern52(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 91, 3)) return;
    NewBulletSin(enemy.x, enemy.y, 2, (enemy.count - 30) * PI / 60, 15, 0);
}

void Pattern53(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 91, 2)) return;
    FireStar6(enemy, 15);
}

void Pattern55(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 91, 2)) return;
    FireStar6(enemy, 30);
}

// Two bullets 20° either side of the aim, in opposite phase.
void Pattern54(ENEMY_BODY& enemy) {
    if (!InTwoShortBursts(enemy.count)) return;
    double aim = AimAtPlayer(enemy.x, enemy.y);
    NewBulletSin(enemy.x, enemy.y, 2, aim - DEG_20, 15, PI);
    NewBulletSin(enemy.x, enemy.y, 2, aim + DEG_20, 15, 0);
}
