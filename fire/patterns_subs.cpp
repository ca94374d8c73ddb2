// Fire through sub-emitters: lines of bullets, chasing bullets and shedding bullets.
#include "enemy/enemy.h"
#include "fire/pattern_catalogue.h"
#include "fire/pattern_shapes.h"
#include "fire/sub.h"

namespace {
// The two points 30 pixels either side of the line to the player, each with its own aim.
struct AimedPoints {
    SidePoints at;
    double aim_1;
    double aim_2;
};

AimedPoints AimFromBeside(const ENEMY_BODY& enemy) {
    SidePoints p = Beside(enemy.x, enemy.y, AimAtPlayer(enemy.x, enemy.y), 30);
    return {p, AimAtPlayer(p.x1, p.y1), AimAtPlayer(p.x2, p.y2)};
}

// Two parallel lines `distance` either side of the line to the player, not re-aimed.
void FireParallelLines(const ENEMY_BODY& enemy, double distance, double speed) {
    double aim = AimAtPlayer(enemy.x, enemy.y);
    SidePoints p = Beside(enemy.x, enemy.y, aim, distance);
    NewSubTatenaga(p.x1, p.y1, speed, aim);
    NewSubTatenaga(p.x2, p.y2, speed, aim);
}

// Each line draws its angle before its speed.
void FireRandomLine(const ENEMY_BODY& enemy) {
    double angle = RandUnit() * DEG_360;
    double speed = 1.5 + 2.5 * RandUnit();
    NewSubTatenaga(enemy.x, enemy.y, speed, angle);
}

// Five lines 72° apart at a random rotation, one draw per firing.
void FireFiveLines(const ENEMY_BODY& enemy, double speed) {
    double rotation = RandUnit() * DEG_360;
    for (int i = 0; i < 5; ++i) NewSubTatenaga(enemy.x, enemy.y, speed, i * DEG_72 + rotation);
}

// Four lines 90° apart; k / 4 is integer division, as the degrees are whole numbers.
void FireCrossOfLines(const ENEMY_BODY& enemy, int offset) {
    for (int k = 0; k < 1440; k += 360) {
        NewSubTatenaga(enemy.x, enemy.y, 3, DegreesToAngle(k / 4 + offset));
    }
}
}  // namespace

void Pattern6(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90, 150})) return;
    NewSubTatenaga(enemy.x, enemy.y, 2, AimAtPlayer(enemy.x, enemy.y));
}

// Two lines 8° either side of the aim from each point: a pincer on the player.
void Pattern13(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90, 150})) return;
    AimedPoints p = AimFromBeside(enemy);
    NewSubTatenaga(p.at.x1, p.at.y1, 2, p.aim_1 - DEG_8);
    NewSubTatenaga(p.at.x1, p.at.y1, 2, p.aim_1 + DEG_8);
    NewSubTatenaga(p.at.x2, p.at.y2, 2, p.aim_2 - DEG_8);
    NewSubTatenaga(p.at.x2, p.at.y2, 2, p.aim_2 + DEG_8);
}

// Three lines 20° apart from each point.
void Pattern68(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90, 150})) return;
    AimedPoints p = AimFromBeside(enemy);
    NewSubTatenaga(p.at.x1, p.at.y1, 2, p.aim_1 - DEG_20);
    NewSubTatenaga(p.at.x1, p.at.y1, 2, p.aim_1);
    NewSubTatenaga(p.at.x1, p.at.y1, 2, p.aim_1 + DEG_20);
    NewSubTatenaga(p.at.x2, p.at.y2, 2, p.aim_2 - DEG_20);
    NewSubTatenaga(p.at.x2, p.at.y2, 2, p.aim_2);
    NewSubTatenaga(p.at.x2, p.at.y2, 2, p.aim_2 + DEG_20);
}

void Pattern14(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90, 150})) return;
    FireParallelLines(enemy, 10, 2);
}

void Pattern67(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90, 150})) return;
    FireParallelLines(enemy, 5, 3);
}

void Pattern69(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 40, 90, 100, 150, 160})) return;
    FireFiveLines(enemy, 3.5);
}

// Within 15° of the aim, drawn before the speed.
void Pattern70(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 30, 90, 5)) return;
    double angle = AimAtPlayer(enemy.x, enemy.y) - RandomOffset(DEG_30, DEG_15);
    double speed = 1.5 + 2.5 * RandUnit();
    NewSubTatenaga(enemy.x, enemy.y, speed, angle);
}

// A burst, then ten frames later sixteen random lines.
void Pattern71(ENEMY_BODY& enemy) {
    if (enemy.count == 30) {
        NewBulletBurst64(enemy.x, enemy.y);
    } else if (enemy.count == 40) {
        for (int i = 0; i < 16; ++i) FireRandomLine(enemy);
    }
}

// A downward fan of eight lines 20° apart.
void Pattern75(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 90})) return;
    for (int k = 20; k <= 160; k += 20) NewSubTatenaga(enemy.x, enemy.y, 3, DegreesToAngle(k));
}

// An upright cross, then ten frames later a diagonal one.
void Pattern79(ENEMY_BODY& enemy) {
    if (InSet(enemy.count, {30, 60, 90})) {
        FireCrossOfLines(enemy, 0);
    } else if (InSet(enemy.count, {40, 70, 100})) {
        FireCrossOfLines(enemy, 45);
    }
}

// Chasing bullets leaving sideways and a little upwards, to the left or to the right.
void Pattern15(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 20, 140, 5)) return;
    int left = RandBool();
    double angle = left == 1 ? RandRange(PI, DEG_210) : RandRange(DEG_330, DEG_360);
    NewSubSecChase(enemy.x, enemy.y, 3.5, angle);
}

void Pattern16(ENEMY_BODY& enemy) {
    if (!EveryBefore(enemy.count, 20, 140, 5)) return;
    NewSubSecChase(enemy.x, enemy.y, 3, RandUnit() * PI);
}

void Pattern17(ENEMY_BODY& enemy) {
    if (!InSet(enemy.count, {30, 120})) return;
    for (int i = 0; i < 16; ++i) NewSubSecChase(enemy.x, enemy.y, 3, DegreesToAngle(i * 22.5));
}

void Pattern18(ENEMY_BODY& enemy) {
    if (enemy.count != 20) return;
    double aim = AimAtPlayer(enemy.x, enemy.y);
    NewSubSecVer(enemy.x, enemy.y, 2.5, aim + DEG_10);
    NewSubSecVer(enemy.x, enemy.y, 2.5, aim - DEG_10);
}

void Pattern19(ENEMY_BODY& enemy) {
    if (enemy.count != 20) return;
    for (int i = 0; i < 6; ++i) NewSubSecVer(enemy.x, enemy.y, 2.5, DegreesToAngle(i * 360 / 6));
}
