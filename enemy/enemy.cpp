// Enemy movement laws, the widened-field test and the enemy list.
#include "enemy/enemy.h"

#include "core/detmath.h"
#include "core/geometry.h"
#include "fire/bullet.h"
#include "fire/patterns.h"
#include "fire/sub.h"

// Holds every enemy the New functions make; RemoveIfOutside unlinks and deletes its own entry.
ObjectList<ENEMY_BODY> enemy_list;

namespace {
// Enemies may hang their half size past every edge: they leave only once their square is fully out.
constexpr double ENEMY_LEFT = -ENEMY_HALF;
constexpr double ENEMY_RIGHT = FIELD_WIDTH + ENEMY_HALF;
constexpr double ENEMY_TOP = -ENEMY_HALF;
constexpr double ENEMY_BOTTOM = FIELD_HEIGHT + ENEMY_HALF;

// Moves one frame's step of speed along angle; every mover goes through here with vcos and vsin.
void Advance(double& x, double& y, double speed, double angle) {
    x += vcos(angle) * speed;
    y += vsin(angle) * speed;
}
}  // namespace

ENEMY_BODY::ENEMY_BODY(EnemyClass kind, double x, double y, int pattern)
    : x(x), y(y), pattern(pattern), kind(kind) {}

// Returns 1 after deleting this, so the caller must not touch any member afterwards, which is why
// FireAndAge returns at once. The test is strict: a centre lying exactly on a bound stays.
int ENEMY_BODY::RemoveIfOutside() {
    if (y < ENEMY_TOP || y > ENEMY_BOTTOM || x < ENEMY_LEFT || x > ENEMY_RIGHT) {
        UnlinkEnemy(this);
        delete this;
        return 1;
    }
    return 0;
}

void ENEMY_BODY::FireAndAge() {
    if (RemoveIfOutside()) return;
    // pattern indexes fire_pattern_table. The pattern runs before count is raised, so on the first
    // update it sees count 0.
    fire_pattern_table[pattern](*this);
    count += 1;
}

ENEMY_ACTION_LINEAR::ENEMY_ACTION_LINEAR(double x, double y, double speed, double angle, int pattern)
    : ENEMY_BODY(ENEMY_CLASS_LINEAR, x, y, pattern), speed(speed), angle(angle) {}

void ENEMY_ACTION_LINEAR::Update() {
    Advance(x, y, speed, angle);
    FireAndAge();
}

ENEMY_ACTION_STOP_TO_BACK::ENEMY_ACTION_STOP_TO_BACK(double x, double y, int pattern)
    : ENEMY_BODY(ENEMY_CLASS_STOP_TO_BACK, x, y, pattern) {}

void ENEMY_ACTION_STOP_TO_BACK::Update() {
    // Holds still for counts 0 to 179, then climbs faster each frame: it rises 1 per frame at
    // count 200 and 3 per frame at count 240.
    if (count >= 180) y -= (static_cast<double>(count) - 180) / 20;
    FireAndAge();
}

ENEMY_ACTION_LINEAR_TO_TURN::ENEMY_ACTION_LINEAR_TO_TURN(double x, double y, double speed, double angle,
                                                         int turn_frame, int clockwise, int pattern)
    : ENEMY_BODY(ENEMY_CLASS_LINEAR_TO_TURN, x, y, pattern),
      speed(speed), angle(angle), turn_frame(turn_frame), clockwise(clockwise) {}

void ENEMY_ACTION_LINEAR_TO_TURN::Update() {
    // Fifteen steps of 12 degrees: a U-turn, each step taken before that frame's move.
    if (turn_frame <= count && count < turn_frame + 15) {
        // The window covers counts turn_frame to turn_frame + 14: with turn_frame 60, counts 60 to
        // 74 turn. A nonzero clockwise adds the step and zero subtracts it.
        if (clockwise != 0) {
            angle += ENEMY_TURN_STEP;
        } else {
            angle -= ENEMY_TURN_STEP;
        }
    }
    Advance(x, y, speed, angle);
    FireAndAge();
}

ENEMY_ACTION_LINEAR_ACCEL::ENEMY_ACTION_LINEAR_ACCEL(double x, double y, double speed, double angle,
                                                     double accel, int pattern)
    : ENEMY_BODY(ENEMY_CLASS_LINEAR_ACCEL, x, y, pattern), speed(speed), accel(accel), angle(angle) {}

void ENEMY_ACTION_LINEAR_ACCEL::Update() {
    // The move uses the speed from before this frame's change. Adding accel / 60 each frame raises
    // speed by accel every 60 updates; a negative accel slows the enemy and can reverse it.
    Advance(x, y, speed, angle);
    speed += accel / 60;
    FireAndAge();
}

ENEMY_ACTION_FORWARD_TO_STOP::ENEMY_ACTION_FORWARD_TO_STOP(double x, double y, int pattern)
    : ENEMY_BODY(ENEMY_CLASS_FORWARD_TO_STOP, x, y, pattern) {}

void ENEMY_ACTION_FORWARD_TO_STOP::Update() {
    // Descends for counts 0 to 59 at 1.5 * (60 - count) / 60 per frame, from 1.5 down to 0.025 and
    // 45.75 in all; it is still from 60 to 240, then rises ever faster, reaching 1.5 per frame at
    // count 300.
    if (count < 60) {
        y += static_cast<double>(60 - count) / 60 * 1.5;
    } else if (count > 240) {
        y -= static_cast<double>(count - 240) / 60 * 1.5;
    }
    FireAndAge();
}

ENEMY_ACTION_CURVE::ENEMY_ACTION_CURVE(double x, double y, double speed, double angle, int clockwise,
                                       int pattern)
    : ENEMY_BODY(ENEMY_CLASS_CURVE, x, y, pattern), speed(speed), angle(angle), clockwise(clockwise) {}

void ENEMY_ACTION_CURVE::Update() {
    // Moves before turning, the reverse of LINEAR_TO_TURN, and turns on every frame, so the path
    // is a steady arc whose size depends on speed and ENEMY_CURVE_STEP.
    Advance(x, y, speed, angle);
    if (clockwise != 0) {
        angle += ENEMY_CURVE_STEP;
    } else {
        angle -= ENEMY_CURVE_STEP;
    }
    FireAndAge();
}

// Each factory allocates with new, links the enemy at the head of enemy_list and returns what
// LinkAtHead gives back.
ENEMY_BODY* NewEnemyLinear(double x, double y, double speed, double angle, int pattern) {
    return enemy_list.LinkAtHead(new ENEMY_ACTION_LINEAR(x, y, speed, angle, pattern));
}

ENEMY_BODY* NewEnemyStopToBack(double x, double y, int pattern) {
    return enemy_list.LinkAtHead(new ENEMY_ACTION_STOP_TO_BACK(x, y, pattern));
}

ENEMY_BODY* NewEnemyLinearToTurn(double x, double y, double speed, double angle, int turn_frame,
                                 int clockwise, int pattern) {
    return enemy_list.LinkAtHead(new ENEMY_ACTION_LINEAR_TO_TURN(x, y, speed, angle, turn_frame, clockwise, pattern));
}

ENEMY_BODY* NewEnemyLinearAccel(double x, double y, double speed, double angle, double accel, int pattern) {
    return enemy_list.LinkAtHead(new ENEMY_ACTION_LINEAR_ACCEL(x, y, speed, angle, accel, pattern));
}

ENEMY_BODY* NewEnemyForwardToStop(double x, double y, int pattern) {
    return enemy_list.LinkAtHead(new ENEMY_ACTION_FORWARD_TO_STOP(x, y, pattern));
}

ENEMY_BODY* NewEnemyCurve(double x, double y, double speed, double angle, int clockwise, int pattern) {
    return enemy_list.LinkAtHead(new ENEMY_ACTION_CURVE(x, y, speed, angle, clockwise, pattern));
}

// Only unlinks, without deleting; RemoveIfOutside deletes on its own after calling this.
void UnlinkEnemy(ENEMY_BODY* enemy) { enemy_list.Unlink(enemy); }

void ClearEnemies() { enemy_list.Clear(); }

void ClearEnemiesAndFire() {
    ClearBullets();
    ClearSubs();
    ClearEnemies();
}

// Makes an enemy of the given class with every argument zero and does not link it into enemy_list,
// so the caller owns it; an unknown kind gives nullptr.
ENEMY_BODY* NewBlankEnemy(int kind) {
    switch (kind) {
        case ENEMY_CLASS_LINEAR: return new ENEMY_ACTION_LINEAR(0, 0, 0, 0, 0);
        case ENEMY_CLASS_STOP_TO_BACK: return new ENEMY_ACTION_STOP_TO_BACK(0, 0, 0);
        case ENEMY_CLASS_LINEAR_TO_TURN: return new ENEMY_ACTION_LINEAR_TO_TURN(0, 0, 0, 0, 0, 0, 0);
        case ENEMY_CLASS_LINEAR_ACCEL: return new ENEMY_ACTION_LINEAR_ACCEL(0, 0, 0, 0, 0, 0);
        case ENEMY_CLASS_FORWARD_TO_STOP: return new ENEMY_ACTION_FORWARD_TO_STOP(0, 0, 0);
        case ENEMY_CLASS_CURVE: return new ENEMY_ACTION_CURVE(0, 0, 0, 0, 0, 0);
        default: return nullptr;
    }
}
