// Enemy bullets: the six motion classes, their constructors and their list.
#pragma once

#include <cstdint>

#include "core/geometry.h"
#include "core/object_list.h"
#include "world/fields.h"

enum BulletClass : uint8_t {
    BULLET_CLASS_NORMAL = 0,
    BULLET_CLASS_ROLL = 1,
    BULLET_CLASS_CURVE = 2,
    BULLET_CLASS_ACCEL = 3,
    BULLET_CLASS_STALL = 4,
    BULLET_CLASS_SIN = 5,
};

// PI/15: the per-frame phase step of rolling and weaving bullets (a turn in 30 frames).
constexpr double BULLET_PHASE_STEP = 0.20943946666666668;
// 2/15 rounded to single precision: a stalling bullet's braking per frame.
constexpr double STALL_BRAKE = 0.13333334028720855712890625;

class ENEMY_BULLET {
public:
    double x;
    double y;
    double speed;
    double angle;
    ENEMY_BULLET* prev = nullptr;
    ENEMY_BULLET* next = nullptr;
    const BulletClass kind;

    virtual ~ENEMY_BULLET() = default;
    virtual void Update() {}

    // 1 when the bullet had left the field and is deleted: do not touch it afterwards.
    int RemoveIfOutside();

    // The fields every class has, in the order of the state's walk (world/fields.h).
    template <typename V>
    void Fields(V& v) {
        v.Double(x, fields::X_DIGEST);
        v.Double(y, fields::Y_DIGEST);
        v.Double(speed, fields::SPEED_DIGEST);
        v.Double(angle, fields::ANGLE_DIGEST);
    }

protected:
    ENEMY_BULLET(BulletClass kind, double x, double y, double speed, double angle);
};

// Straight flight. Speed and angle never change, so the step is worked out once: the same
// products the per-frame formula would give, bit for bit.
class ENEMY_BULLET_NORMAL : public ENEMY_BULLET {
public:
    ENEMY_BULLET_NORMAL(double x, double y, double speed, double angle);
    void Update() override;
    template <typename V>
    void Fields(V& v) {
        ENEMY_BULLET::Fields(v);
        v.Double(step_x, fields::STEP);
        v.Double(step_y, fields::STEP);
    }
    // The farthest it moves in one pass, on either axis.
    double Reach() const;

private:
    double step_x;
    double step_y;
};

class ENEMY_BULLET_ROLL : public ENEMY_BULLET {
public:
    double center_x;
    double center_y;
    double radius;
    double phase;
    int clockwise;
    ENEMY_BULLET_ROLL(double x, double y, double speed, double angle, double radius, double phase,
                      int clockwise);
    void Update() override;
    template <typename V>
    void Fields(V& v) {
        ENEMY_BULLET::Fields(v);
        v.Double(center_x, fields::X);
        v.Double(center_y, fields::Y);
        v.Double(radius, fields::RADIUS);
        v.Double(phase, fields::PHASE);
        v.Int(clockwise, fields::CLOCKWISE);
        v.Double(step_x, fields::STEP);
        v.Double(step_y, fields::STEP);
    }

private:
    double step_x;
    double step_y;
};

class ENEMY_BULLET_CURVE : public ENEMY_BULLET {
public:
    double turn;
    ENEMY_BULLET_CURVE(double x, double y, double speed, double angle, double turn);
    void Update() override;
    template <typename V>
    void Fields(V& v) {
        ENEMY_BULLET::Fields(v);
        v.Double(turn, Field{"turn", -limits::RATE, limits::RATE});
    }
};

class ENEMY_BULLET_ACCEL : public ENEMY_BULLET {
public:
    double accel;
    ENEMY_BULLET_ACCEL(double x, double y, double speed, double angle, double accel);
    void Update() override;
    template <typename V>
    void Fields(V& v) {
        ENEMY_BULLET::Fields(v);
        v.Double(accel, Field{"acceleration", -limits::RATE, limits::RATE});
        v.Double(cos_angle, fields::COSINE);
        v.Double(sin_angle, fields::SINE);
    }

private:
    double cos_angle;
    double sin_angle;
};

class ENEMY_BULLET_STALL : public ENEMY_BULLET {
public:
    ENEMY_BULLET_STALL(double x, double y, double speed, double angle);
    void Update() override;
    template <typename V>
    void Fields(V& v) {
        ENEMY_BULLET::Fields(v);
        v.Double(cos_angle, fields::COSINE);
        v.Double(sin_angle, fields::SINE);
    }
    // The farthest it moves in one pass, on either axis: braking never makes it faster.
    double Reach() const;

private:
    double cos_angle;
    double sin_angle;
};

class ENEMY_BULLET_SIN : public ENEMY_BULLET {
public:
    double center_x;
    double center_y;
    double amplitude;
    double phase;
    ENEMY_BULLET_SIN(double x, double y, double speed, double angle, double amplitude, double phase);
    void Update() override;
    template <typename V>
    void Fields(V& v) {
        ENEMY_BULLET::Fields(v);
        v.Double(center_x, fields::X);
        v.Double(center_y, fields::Y);
        v.Double(amplitude, Field{"amplitude", -limits::RADIUS, limits::RADIUS});
        v.Double(phase, fields::PHASE);
        v.Double(step_x, fields::STEP);
        v.Double(step_y, fields::STEP);
        v.Double(cos_side, fields::COSINE);
        v.Double(sin_side, fields::SINE);
    }

private:
    double step_x;
    double step_y;
    double cos_side;  // of the direction square to the flight
    double sin_side;
};

extern ObjectList<ENEMY_BULLET> bullet_list;

// Walks the fields of a bullet of any class. A new class adds its case here and in NewBlankBullet.
template <typename V>
void BulletFields(V& v, ENEMY_BULLET& b) {
    switch (b.kind) {
        case BULLET_CLASS_NORMAL: static_cast<ENEMY_BULLET_NORMAL&>(b).Fields(v); break;
        case BULLET_CLASS_ROLL: static_cast<ENEMY_BULLET_ROLL&>(b).Fields(v); break;
        case BULLET_CLASS_CURVE: static_cast<ENEMY_BULLET_CURVE&>(b).Fields(v); break;
        case BULLET_CLASS_ACCEL: static_cast<ENEMY_BULLET_ACCEL&>(b).Fields(v); break;
        case BULLET_CLASS_STALL: static_cast<ENEMY_BULLET_STALL&>(b).Fields(v); break;
        case BULLET_CLASS_SIN: static_cast<ENEMY_BULLET_SIN&>(b).Fields(v); break;
    }
}

// A bullet of the class with every field zero, unlinked, for a walk to fill; null for no class.
ENEMY_BULLET* NewBlankBullet(int kind);

// Every constructor links its bullets at the head of bullet_list; aimed ones aim at the ship.
ENEMY_BULLET* NewBulletAimed(double x, double y, double speed);
ENEMY_BULLET* NewBulletNormal(double x, double y, double speed, double angle);
ENEMY_BULLET* NewBulletCurve(double x, double y, double speed, double angle, double turn);
ENEMY_BULLET* NewBulletAccelAimed(double x, double y, double speed, double accel);
ENEMY_BULLET* NewBulletAccel(double x, double y, double speed, double angle, double accel);
ENEMY_BULLET* NewBulletStall(double x, double y, double speed, double angle);
ENEMY_BULLET* NewBulletSinAimed(double x, double y, double speed, double amplitude, double phase);
ENEMY_BULLET* NewBulletSin(double x, double y, double speed, double angle, double amplitude, double phase);
void NewBulletRing(int n, double x, double y, double speed, double base);
void NewBulletBurst64(double x, double y);
void NewBulletRollRing(int n, double x, double y, double speed, double angle, double radius);

// The direction from (x, y) to the ship's centre.
double AimAtPlayer(double x, double y);

void ClearBullets();
