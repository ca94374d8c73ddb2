// Random fire: spreads around the aim, bullets in random directions and random blocks.
#include "enemy/enemy.h"
#include "fire/pattern_catalogue.h"
#include "fire/pattern_shapes.h"

namespace {
// The angle is drawn before the speed. Both go through locals: the order in which the arguments of
// one call are evaluated is not fixed.
void FireRandomSpeedWithin15(const ENEMY_BODY& enemy, double aim, double slowest, double speed_span) {
    double angle = aim - RandomOffset(DEG_30, DEG_15);
    double speed = slowest + speed_span * RandUnit();
    NewBulletNormal(enemy.x, enemy.y, speed, angle);
}

// Ten bullets within 30° of the aim at speeds 2 to 4, each drawing its angle and then its speed.
void FireScatter30(const ENEMY_BODY& enemy) {
    double aim = AimAtPlayer(enemy.x, enemy.y);
    for (int i = 0; i < 10; ++i) {
        double angle = aim + RandomOffset(DEG_60, DEG_30);
        double speed = 2 + 2 * RandUnit();
        NewBulletNormal(enemy.x, enemy.y, speed, angle);
    }
}

// A square grid of bullets, `half` pixels from the centre to each side, 7 apart, all flying one
// random way between 30° and 150° so the block keeps its shape.
void FireBlock(const ENEMY_BODY& enemy, int half, double speed) {
    double angle = RandUnit() * DEG_120 + DEG_30;
    for (int dx = -half; dx <= half; dx += 7) {
        for (int dy = -half; dy <= half; dy += 7) {
            NewBulletNormal(enemy.x + dx, enemy.y + dy, speed, angle);
        }
    }
}
}  // namespace

void Pattern3(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 90, 5)) return;
    double aim = AimAtPlayer(enemy.x, enemy.y);
    NewBulletNormal(enemy.x, enemy.y, 2, aim - RandomOffset(DEG_90, DEG_45));
}

void Pattern11(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 150, 10)) return;
    FireRandomSpeedWithin15(enemy, AimAtPlayer(enemy.x, enemy.y), 1, 2);
}

void Pattern12(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 90, 3)) return;
    FireRandomSpeedWithin15(enemy, AimAtPlayer(enemy.x, enemy.y), 1.5, 2.5);
}

// Three short bursts that hug the aim within 2°.
void Pattern20(ENEMY_BODY& enemy) {
    int count = enemy.count;
    if (!EveryBefore(count, 30, 40, 2) && !EveryBefore(count, 80, 90, 2) && !EveryBefore(count, 130, 140, 2)) return;
    double aim = AimAtPlayer(enemy.x, enemy.y);
    NewBulletNormal(enemy.x, enemy.y, 2, aim + RandomOffset(DEG_4, DEG_2));
}

void Pattern22(ENEMY_BODY& enemy) {
    if (enemy.count != 5) return;
    FireScatter30(enemy);
}

void Pattern57(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 75, 120})) return;
    FireScatter30(enemy);
}

void Pattern27(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90, 150})) return;
    double aim = AimAtPlayer(enemy.x, enemy.y);
    for (int i = 0; i < 8; ++i) {
        NewBulletNormal(enemy.x, enemy.y, 2, aim + RandomOffset(DEG_90, DEG_45));
    }
}

void Pattern9(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 90, 1)) return;
    NewBulletNormal(enemy.x, enemy.y, 2, RandUnit() * DEG_360);
}

void Pattern30(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 90, 1)) return;
    NewBulletNormal(enemy.x, enemy.y, 2, RandUnit() * DEG_360);
    NewBulletNormal(enemy.x, enemy.y, 2, RandUnit() * DEG_360);
}

void Pattern29(ENEMY_BODY& enemy) {
    if (enemy.count != 30) return;
    NewBulletBurst64(enemy.x, enemy.y);
}

void Pattern77(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 91, 15)) return;
    FireBlock(enemy, 14, 2.5);
}

void Pattern78(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 91, 15)) return;
    FireBlock(enemy, 28, 2.700000047683716);
}
