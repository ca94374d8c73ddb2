// Enemy bodies: the six movement classes, their list and their life cycle.
#pragma once

#include <cstdint>

#include "core/object_list.h"

enum EnemyClass : uint8_t {
    ENEMY_CLASS_LINEAR = 0,
    ENEMY_CLASS_STOP_TO_BACK = 1,
    ENEMY_CLASS_LINEAR_TO_TURN = 2,
    ENEMY_CLASS_LINEAR_ACCEL = 3,
    ENEMY_CLASS_FORWARD_TO_STOP = 4,
    ENEMY_CLASS_CURVE = 5,
};

// 12 degrees and a quarter degree with the game's PI; the turn rates of the turning classes.
constexpr double ENEMY_TURN_STEP = 0.20943946666666668;
constexpr double ENEMY_CURVE_STEP = 0.004363322222222222;
constexpr int ENEMY_START_HP = 2;

class ENEMY_BODY {
public:
    double x;
    double y;
    int count = 0;
    int hp = ENEMY_START_HP;
    int pattern;
    ENEMY_BODY* prev = nullptr;
    ENEMY_BODY* next = nullptr;
    const EnemyClass kind;

    virtual ~ENEMY_BODY() = default;
    virtual void Update() {}

    // 1 when the enemy had left the widened field and is deleted: do not touch it afterwards.
    int RemoveIfOutside();

protected:
    ENEMY_BODY(EnemyClass kind, double x, double y, int pattern);
    // The steps after the move: leave the field, or fire and age one frame.
    void FireAndAge();
};

class ENEMY_ACTION_LINEAR : public ENEMY_BODY {
public:
    double speed;
    double angle;
    ENEMY_ACTION_LINEAR(double x, double y, double speed, double angle, int pattern);
    void Update() override;
};

class ENEMY_ACTION_STOP_TO_BACK : public ENEMY_BODY {
public:
    ENEMY_ACTION_STOP_TO_BACK(double x, double y, int pattern);
    void Update() override;
};

class ENEMY_ACTION_LINEAR_TO_TURN : public ENEMY_BODY {
public:
    double speed;
    double angle;
    int turn_frame;
    int clockwise;
    ENEMY_ACTION_LINEAR_TO_TURN(double x, double y, double speed, double angle, int turn_frame,
                                int clockwise, int pattern);
    void Update() override;
};

class ENEMY_ACTION_LINEAR_ACCEL : public ENEMY_BODY {
public:
    double speed;
    double accel;
    double angle;
    ENEMY_ACTION_LINEAR_ACCEL(double x, double y, double speed, double angle, double accel, int pattern);
    void Update() override;
};

class ENEMY_ACTION_FORWARD_TO_STOP : public ENEMY_BODY {
public:
    ENEMY_ACTION_FORWARD_TO_STOP(double x, double y, int pattern);
    void Update() override;
};

class ENEMY_ACTION_CURVE : public ENEMY_BODY {
public:
    double speed;
    double angle;
    int clockwise;
    ENEMY_ACTION_CURVE(double x, double y, double speed, double angle, int clockwise, int pattern);
    void Update() override;
};

extern ObjectList<ENEMY_BODY> enemy_list;

// Each creates the enemy, links it at the head of enemy_list and returns it.
ENEMY_BODY* NewEnemyLinear(double x, double y, double speed, double angle, int pattern);
ENEMY_BODY* NewEnemyStopToBack(double x, double y, int pattern);
ENEMY_BODY* NewEnemyLinearToTurn(double x, double y, double speed, double angle, int turn_frame,
                                 int clockwise, int pattern);
ENEMY_BODY* NewEnemyLinearAccel(double x, double y, double speed, double angle, double accel, int pattern);
ENEMY_BODY* NewEnemyForwardToStop(double x, double y, int pattern);
ENEMY_BODY* NewEnemyCurve(double x, double y, double speed, double angle, int clockwise, int pattern);

void UnlinkEnemy(ENEMY_BODY* enemy);
void ClearEnemies();
// Empties the field of enemies and everything they fired: bullets, then sub-emitters, then enemies.
void ClearEnemiesAndFire();
