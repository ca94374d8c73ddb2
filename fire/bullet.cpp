// Enemy bullet motion, the field-edge test and the bullet constructors.
#include "fire/bullet.h"

#include <algorithm>
#include <cmath>

#include "core/detmath.h"
#include "player/player.h"
#include "world/random.h"

// Owns every live enemy bullet. The constructors below link new bullets at its head,
// RemoveIfOutside takes a bullet out itself, and ClearBullets empties it.
ObjectList<ENEMY_BULLET> bullet_list;

namespace {
// A bullet lives while its hit box still touches the field.
constexpr double BULLET_LEFT = -BULLET_HALF;
constexpr double BULLET_RIGHT = FIELD_WIDTH + BULLET_HALF;
constexpr double BULLET_TOP = -BULLET_HALF;
constexpr double BULLET_BOTTOM = FIELD_HEIGHT + BULLET_HALF;
// Added to the flight angle to get the side direction along which weaving bullets swing.
constexpr double QUARTER_TURN = 1.570796;
}  // namespace

ENEMY_BULLET::ENEMY_BULLET(BulletClass kind, double x, double y, double speed, double angle)
    : x(x), y(y), speed(speed), angle(angle), kind(kind) {}

// The comparisons are strict, so a bullet lying exactly on a bound stays. Every Update calls this
// as its last step, because a removed bullet must not be read again.
int ENEMY_BULLET::RemoveIfOutside() {
    if (y < BULLET_TOP || y > BULLET_BOTTOM || x < BULLET_LEFT || x > BULLET_RIGHT) {
        bullet_list.Remove(this);
        return 1;
    }
    return 0;
}

ENEMY_BULLET_NORMAL::ENEMY_BULLET_NORMAL(double x, double y, double speed, double angle)
    : ENEMY_BULLET(BULLET_CLASS_NORMAL, x, y, speed, angle),
      step_x(vcos(angle) * speed), step_y(vsin(angle) * speed) {}

// For speed 3 at an angle whose cosine is 0.6 and sine 0.8, the steps are 1.8 and 2.4, so Reach is
// 2.4.
double ENEMY_BULLET_NORMAL::Reach() const { return std::max(std::fabs(step_x), std::fabs(step_y)); }

void ENEMY_BULLET_NORMAL::Update() {
    x += step_x;
    y += step_y;
    RemoveIfOutside();
}

ENEMY_BULLET_ROLL::ENEMY_BULLET_ROLL(double x, double y, double speed, double angle, double radius,
                                     double phase, int clockwise)
    : ENEMY_BULLET(BULLET_CLASS_ROLL, x, y, speed, angle),
      center_x(x), center_y(y), radius(radius), phase(phase), clockwise(clockwise),
      step_x(vcos(angle) * speed), step_y(vsin(angle) * speed) {}

// The centre starts at the spawn point and drifts by the fixed step. The bullet sits radius away
// from it at the current phase, which only then advances, so the first update already moves it
// radius away from where it spawned.
void ENEMY_BULLET_ROLL::Update() {
    center_x += step_x;
    center_y += step_y;
    x = center_x + vcos(phase) * radius;
    y = center_y + vsin(phase) * radius;
    // Any nonzero value counts as clockwise and raises the phase.
    if (clockwise != 0) {
        phase += BULLET_PHASE_STEP;
    } else {
        phase -= BULLET_PHASE_STEP;
    }
    RemoveIfOutside();
}

ENEMY_BULLET_CURVE::ENEMY_BULLET_CURVE(double x, double y, double speed, double angle, double turn)
    : ENEMY_BULLET(BULLET_CLASS_CURVE, x, y, speed, angle), turn(turn) {}

// The move uses the angle from before this frame's turn. turn is per 60 frames: turn 0.6 bends the
// path by 0.01 radians each frame.
void ENEMY_BULLET_CURVE::Update() {
    x += vcos(angle) * speed;
    y += vsin(angle) * speed;
    angle += turn / 60;
    RemoveIfOutside();
}

ENEMY_BULLET_ACCEL::ENEMY_BULLET_ACCEL(double x, double y, double speed, double angle, double accel)
    : ENEMY_BULLET(BULLET_CLASS_ACCEL, x, y, speed, angle), accel(accel),
      cos_angle(vcos(angle)), sin_angle(vsin(angle)) {}

// The angle never changes, so only speed varies, by accel per 60 frames. Speed 10 with accel −8
// reaches zero after 75 frames; from then on it is negative, and the bullet moves back along the
// same line.
void ENEMY_BULLET_ACCEL::Update() {
    x += cos_angle * speed;
    y += sin_angle * speed;
    speed += accel / 60;
    RemoveIfOutside();
}

ENEMY_BULLET_STALL::ENEMY_BULLET_STALL(double x, double y, double speed, double angle)
    : ENEMY_BULLET(BULLET_CLASS_STALL, x, y, speed, angle),
      cos_angle(vcos(angle)), sin_angle(vsin(angle)) {}

// Braking ends with the speed held at 2. A bullet spawned slower than 2 is raised to 2 on its
// first update, so 2 is the floor.
double ENEMY_BULLET_STALL::Reach() const { return std::max(std::fabs(speed), 2.0); }

void ENEMY_BULLET_STALL::Update() {
    x += cos_angle * speed;
    y += sin_angle * speed;
    // The brake may overshoot a little below 2 for one frame before the speed settles at 2.
    if (speed > 2) {
        // From speed 3, seven brakes leave about 2.067 and the eighth about 1.933. The next frame
        // sets exactly 2.
        speed -= STALL_BRAKE;
    } else {
        speed = 2;
    }
    RemoveIfOutside();
}

ENEMY_BULLET_SIN::ENEMY_BULLET_SIN(double x, double y, double speed, double angle, double amplitude,
                                   double phase)
    : ENEMY_BULLET(BULLET_CLASS_SIN, x, y, speed, angle),
      center_x(x), center_y(y), amplitude(amplitude), phase(phase),
      step_x(vcos(angle) * speed), step_y(vsin(angle) * speed),
      cos_side(vcos(angle + QUARTER_TURN)), sin_side(vsin(angle + QUARTER_TURN)) {}

// The centre advances in a straight line while the bullet is pushed sideways by amplitude ×
// sin(phase). The sine is taken before the phase step, and a negative amplitude mirrors the weave.
void ENEMY_BULLET_SIN::Update() {
    center_x += step_x;
    center_y += step_y;
    double s = vsin(phase);
    x = center_x + cos_side * amplitude * s;
    y = center_y + sin_side * amplitude * s;
    phase += BULLET_PHASE_STEP;
    RemoveIfOutside();
}

// The y difference goes first, so the angle reads the same way as in the constructors: its cosine
// drives x and its sine drives y.
double AimAtPlayer(double x, double y) { return vatan2(player_y - y, player_x - x); }

ENEMY_BULLET* NewBulletAimed(double x, double y, double speed) {
    return bullet_list.LinkAtHead(new ENEMY_BULLET_NORMAL(x, y, speed, AimAtPlayer(x, y)));
}

ENEMY_BULLET* NewBulletNormal(double x, double y, double speed, double angle) {
    return bullet_list.LinkAtHead(new ENEMY_BULLET_NORMAL(x, y, speed, angle));
}

ENEMY_BULLET* NewBulletCurve(double x, double y, double speed, double angle, double turn) {
    return bullet_list.LinkAtHead(new ENEMY_BULLET_CURVE(x, y, speed, angle, turn));
}

ENEMY_BULLET* NewBulletAccelAimed(double x, double y, double speed, double accel) {
    return bullet_list.LinkAtHead(new ENEMY_BULLET_ACCEL(x, y, speed, AimAtPlayer(x, y), accel));
}

ENEMY_BULLET* NewBulletAccel(double x, double y, double speed, double angle, double accel) {
    return bullet_list.LinkAtHead(new ENEMY_BULLET_ACCEL(x, y, speed, angle, accel));
}

ENEMY_BULLET* NewBulletStall(double x, double y, double speed, double angle) {
    return bullet_list.LinkAtHead(new ENEMY_BULLET_STALL(x, y, speed, angle));
}

ENEMY_BULLET* NewBulletSinAimed(double x, double y, double speed, double amplitude, double phase) {
    return bullet_list.LinkAtHead(new ENEMY_BULLET_SIN(x, y, speed, AimAtPlayer(x, y), amplitude, phase));
}

ENEMY_BULLET* NewBulletSin(double x, double y, double speed, double angle, double amplitude, double phase) {
    return bullet_list.LinkAtHead(new ENEMY_BULLET_SIN(x, y, speed, angle, amplitude, phase));
}

void NewBulletRing(int n, double x, double y, double speed, double base) {
    // 360 / n in floating point: rings of 16 or 32 stay evenly spaced.
    for (int i = 0; i < n; ++i) {
        // Bullet i sits at base plus i/n of a full turn. For n = 4, the offsets are 0, π/2, π and
        // 3π/2.
        NewBulletNormal(x, y, speed, base + (360.0 / n * i / 360) * 2 * PI);
    }
}

void NewBulletBurst64(double x, double y) {
    for (int i = 0; i < 64; ++i) {
        // Each bullet takes two draws, angle first and then speed, 128 in all. Swapping them
        // changes which value each use gets.
        double angle = RandUnit() * 6.283184;
        double speed = RandUnit() * 2 + 1.5;
        NewBulletNormal(x, y, speed, angle);
    }
}

void NewBulletRollRing(int n, double x, double y, double speed, double angle, double radius) {
    for (int i = 0; i < n; ++i) {
        // This uses the same i/n spacing, but on the orbit phase. The bullets share the spawn
        // point, flight angle and spin, and start spread evenly round one circle.
        double phase = (static_cast<double>(i) * 360 / n / 360) * 2 * PI;
        bullet_list.LinkAtHead(new ENEMY_BULLET_ROLL(x, y, speed, angle, radius, phase, 1));
    }
}

void ClearBullets() { bullet_list.Clear(); }

// The cases must stay in step with BulletFields: a class made here but missing there would have
// none of its fields walked.
ENEMY_BULLET* NewBlankBullet(int kind) {
    switch (kind) {
        case BULLET_CLASS_NORMAL: return new ENEMY_BULLET_NORMAL(0, 0, 0, 0);
        case BULLET_CLASS_ROLL: return new ENEMY_BULLET_ROLL(0, 0, 0, 0, 0, 0, 0);
        case BULLET_CLASS_CURVE: return new ENEMY_BULLET_CURVE(0, 0, 0, 0, 0);
        case BULLET_CLASS_ACCEL: return new ENEMY_BULLET_ACCEL(0, 0, 0, 0, 0);
        case BULLET_CLASS_STALL: return new ENEMY_BULLET_STALL(0, 0, 0, 0);
        case BULLET_CLASS_SIN: return new ENEMY_BULLET_SIN(0, 0, 0, 0, 0, 0);
        default: return nullptr;
    }
}
