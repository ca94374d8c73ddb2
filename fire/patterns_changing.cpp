// Fire that changes on the way: braking, curving and accelerating bullets.
#include "enemy/enemy.h"
#include "fire/pattern_catalogue.h"
#include "fire/pattern_shapes.h"

namespace {
// The ends of an offset drawn by RandRange; low and high in the order the draw takes them, which
// is not always the smaller first.
struct OffsetRange {
    double low;
    double high;
};

// A curving bullet that leaves to one side of the aim and bends towards the other. Three draws in
// this order: the side, the speed, the offset.
void FireBending(const ENEMY_BODY& enemy, OffsetRange side_1, OffsetRange side_0) {
    double aim = AimAtPlayer(enemy.x, enemy.y);
    int side = RandBool();
    double speed = 2 + 1.5 * RandUnit();
    double offset = side == 1 ? RandRange(side_1.low, side_1.high) : RandRange(side_0.low, side_0.high);
    double turn = side == 1 ? DEG_15 : -DEG_15;
    NewBulletCurve(enemy.x, enemy.y, speed, aim - offset, turn);
}
}  // namespace

// Braking bullets: launched at 7, they slow to 2 and crawl on.
void Pattern58(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 60, 90, 120, 150})) return;
    double aim = AimAtPlayer(enemy.x, enemy.y);
    NewBulletStall(enemy.x, enemy.y, 7, aim - DEG_6);
    NewBulletStall(enemy.x, enemy.y, 7, aim);
    NewBulletStall(enemy.x, enemy.y, 7, aim + DEG_6);
}

void Pattern59(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 60, 90, 120, 150})) return;
    double aim = AimAtPlayer(enemy.x, enemy.y);
    for (int i = 0; i < 16; ++i) {
        NewBulletStall(enemy.x, enemy.y, 7, DegreesToAngle(i * 22.5) + aim);
    }
}

// Two bullets from one turning direction, one bending each way.
void Pattern60(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 91, 2)) return;
    double angle = enemy.count * PI / 30;
    NewBulletCurve(enemy.x, enemy.y, 2, angle, DEG_15);
    NewBulletCurve(enemy.x, enemy.y, 2, angle, -DEG_15);
}

// Leaves 15° to 30° off the aim and bends back towards the player.
void Pattern61(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 150, 5)) return;
    FireBending(enemy, {DEG_15, DEG_30}, {-DEG_15, -DEG_30});
}

// Leaves within 4° of the aim and bends across it.
void Pattern62(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 150, 5)) return;
    FireBending(enemy, {0, DEG_4}, {-DEG_4, 0});
}

// A six-way star turning back 1° per frame, every bullet bending the same way.
void Pattern80(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 91, 6)) return;
    for (int j = 0; j < 6; ++j) {
        NewBulletCurve(enemy.x, enemy.y, 2, DegreesToAngle(60 * j - enemy.count), DEG_30);
    }
}

// Flies out in a random direction, stops after 60 frames and comes back.
void Pattern66(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 90, 1)) return;
    NewBulletAccel(enemy.x, enemy.y, SPEED_1_2, RandUnit() * DEG_360, -SPEED_1_2);
}
