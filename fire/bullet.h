// Enemy bullets: the six motion classes, their constructors and their list.
#pragma once

#include <cstdint>

#include "core/geometry.h"
#include "core/object_list.h"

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

protected:
    ENEMY_BULLET(BulletClass kind, double x, double y, double speed, double angle);
};

// Straight flight. Speed and angle never change, so the step is worked out once: the same
// products the per-frame formula would give, bit for bit.
class ENEMY_BULLET_NORMAL : public ENEMY_BULLET {
public:
    ENEMY_BULLET_NORMAL(double x, double y, double speed, double angle);
    void Update() override;

private:
    friend struct BulletSnapshot;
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

private:
    friend struct BulletSnapshot;
    double step_x;
    double step_y;
};

class ENEMY_BULLET_CURVE : public ENEMY_BULLET {
public:
    double turn;
    ENEMY_BULLET_CURVE(double x, double y, double speed, double angle, double turn);
    void Update() override;
};

class ENEMY_BULLET_ACCEL : public ENEMY_BULLET {
public:
    double accel;
    ENEMY_BULLET_ACCEL(double x, double y, double speed, double angle, double accel);
    void Update() override;

private:
    friend struct BulletSnapshot;
    double cos_angle;
    double sin_angle;
};

class ENEMY_BULLET_STALL : public ENEMY_BULLET {
public:
    ENEMY_BULLET_STALL(double x, double y, double speed, double angle);
    void Update() override;

private:
    friend struct BulletSnapshot;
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

private:
    friend struct BulletSnapshot;
    double step_x;
    double step_y;
    double cos_side;  // of the direction square to the flight
    double sin_side;
};

extern ObjectList<ENEMY_BULLET> bullet_list;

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
