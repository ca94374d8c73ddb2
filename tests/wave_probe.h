// Helpers for the wave and stage tests: what a call created, and an enemy's starting values.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "enemy/enemy.h"
#include "world/random.h"
#include "world/particles.h"

namespace wave_test {

// Every enemy a wave creates draws 16 numbers for its flash: 4 particles of 4 draws each.
constexpr uint64_t FLASH_DRAWS = 16;

// The enemies a call linked in front of old_head, oldest first (that is, in creation order).
inline std::vector<const ENEMY_BODY*> CreatedSince(const ENEMY_BODY* old_head) {
    // New enemies are linked at the head, so walking from the head down to the old head meets them
    // newest first; reversing gives creation order. The call under test must leave the old head in
    // the list.
    std::vector<const ENEMY_BODY*> created;
    for (const ENEMY_BODY* e = enemy_list.head; e != old_head; e = e->next) created.push_back(e);
    std::reverse(created.begin(), created.end());
    return created;
}

struct Made {
    std::vector<const ENEMY_BODY*> enemies;  // in creation order
    // Random numbers drawn while the call ran.
    uint64_t draws;
};

template <typename Fn>
Made Call(Fn fn) {
    // Takes the head and the draw counter before the call and their change after it; a call that
    // makes two enemies with no extra draws reports two enemies and 2 × 16 = 32 draws.
    const ENEMY_BODY* old_head = enemy_list.head;
    const uint64_t draws = RandDrawCount();
    fn();
    return {CreatedSince(old_head), RandDrawCount() - draws};
}

// An enemy's class and starting values; fields a class does not have stay 0.
struct Shape {
    // Fields default to 0, so two shapes of a class compare only on the values that class sets,
    // and the rest match as zeros.
    int kind;
    double x;
    double y;
    double speed = 0;
    double angle = 0;
    int turn_frame = 0;
    int clockwise = 0;
    double accel = 0;
};

// Doubles are compared exactly, so expected values must be the very doubles the game computes, not
// rounded ones.
inline bool operator==(const Shape& a, const Shape& b) {
    return a.kind == b.kind && a.x == b.x && a.y == b.y && a.speed == b.speed && a.angle == b.angle &&
           a.turn_frame == b.turn_frame && a.clockwise == b.clockwise && a.accel == b.accel;
}

// Googletest prints failing shapes with this; 17 significant digits make two doubles that differ
// in the last bit print differently.
inline void PrintTo(const Shape& s, std::ostream* os) {
    os->precision(17);
    *os << "{kind " << s.kind << ", x " << s.x << ", y " << s.y << ", speed " << s.speed << ", angle "
        << s.angle << ", turn " << s.turn_frame << ", cw " << s.clockwise << ", accel " << s.accel << "}";
}

// The downcast relies on kind naming the class the enemy was really made as; the two stop classes
// contribute position only.
inline Shape ShapeOf(const ENEMY_BODY* e) {
    Shape s{e->kind, e->x, e->y};
    switch (e->kind) {
    case ENEMY_CLASS_LINEAR: {
        auto* l = static_cast<const ENEMY_ACTION_LINEAR*>(e);
        s.speed = l->speed;
        s.angle = l->angle;
        break;
    }
    case ENEMY_CLASS_LINEAR_TO_TURN: {
        auto* t = static_cast<const ENEMY_ACTION_LINEAR_TO_TURN*>(e);
        s.speed = t->speed;
        s.angle = t->angle;
        s.turn_frame = t->turn_frame;
        s.clockwise = t->clockwise;
        break;
    }
    case ENEMY_CLASS_LINEAR_ACCEL: {
        auto* a = static_cast<const ENEMY_ACTION_LINEAR_ACCEL*>(e);
        s.speed = a->speed;
        s.angle = a->angle;
        s.accel = a->accel;
        break;
    }
    case ENEMY_CLASS_CURVE: {
        auto* c = static_cast<const ENEMY_ACTION_CURVE*>(e);
        s.speed = c->speed;
        s.angle = c->angle;
        s.clockwise = c->clockwise;
        break;
    }
    case ENEMY_CLASS_STOP_TO_BACK:
    case ENEMY_CLASS_FORWARD_TO_STOP:
        break;
    }
    return s;
}

inline std::vector<Shape> ShapesOf(const std::vector<const ENEMY_BODY*>& enemies) {
    std::vector<Shape> shapes;
    for (const ENEMY_BODY* e : enemies) shapes.push_back(ShapeOf(e));
    return shapes;
}

// Braced in field order, so LinearAccel must pass zeros for turn_frame and clockwise to reach
// accel, and Curve a zero turn_frame before clockwise.
inline Shape Linear(double x, double y, double speed, double angle) {
    return {ENEMY_CLASS_LINEAR, x, y, speed, angle};
}
inline Shape StopToBack(double x, double y) { return {ENEMY_CLASS_STOP_TO_BACK, x, y}; }
inline Shape ForwardToStop(double x, double y) { return {ENEMY_CLASS_FORWARD_TO_STOP, x, y}; }
inline Shape LinearToTurn(double x, double y, double speed, double angle, int turn_frame, int clockwise) {
    return {ENEMY_CLASS_LINEAR_TO_TURN, x, y, speed, angle, turn_frame, clockwise};
}
inline Shape LinearAccel(double x, double y, double speed, double angle, double accel) {
    return {ENEMY_CLASS_LINEAR_ACCEL, x, y, speed, angle, 0, 0, accel};
}
inline Shape Curve(double x, double y, double speed, double angle, int clockwise) {
    return {ENEMY_CLASS_CURVE, x, y, speed, angle, 0, clockwise};
}

// Particles are cleared too, since every created enemy leaves its flash in the particle list.
inline void ClearEnemiesAndParticles() {
    ClearEnemies();
    particle_list.Clear();
}

}  // namespace wave_test
