// Enemy bodies: the six movement classes, their list and their life cycle.
#pragma once

#include <cstdint>

#include "core/object_list.h"
#include "fire/patterns.h"
#include "world/fields.h"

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

    // The fields every class has, in the order of the state's walk (world/fields.h).
    template <typename V>
    void Fields(V& v) {
        v.Double(x, fields::X_DIGEST);
        v.Double(y, fields::Y_DIGEST);
        v.Int(count, fields::COUNT_DIGEST);
        v.Int(hp, Field{"hit points", 1, ENEMY_START_HP, IN_SNAPSHOT | IN_DIGEST});
        v.Int(pattern, Field{"fire pattern", 0, FIRE_PATTERN_TABLE_SIZE - 1, IN_SNAPSHOT | IN_DIGEST});
    }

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
    template <typename V>
    void Fields(V& v) {
        ENEMY_BODY::Fields(v);
        v.Double(speed, fields::SPEED);
        v.Double(angle, fields::ANGLE);
    }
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
    template <typename V>
    void Fields(V& v) {
        ENEMY_BODY::Fields(v);
        v.Double(speed, fields::SPEED);
        v.Double(angle, fields::ANGLE);
        v.Int(turn_frame, Field{"turn frame", 0, limits::COUNT});
        v.Int(clockwise, fields::CLOCKWISE);
    }
};

class ENEMY_ACTION_LINEAR_ACCEL : public ENEMY_BODY {
public:
    double speed;
    double accel;
    double angle;
    ENEMY_ACTION_LINEAR_ACCEL(double x, double y, double speed, double angle, double accel, int pattern);
    void Update() override;
    template <typename V>
    void Fields(V& v) {
        ENEMY_BODY::Fields(v);
        v.Double(speed, fields::SPEED);
        v.Double(accel, fields::RATE);
        v.Double(angle, fields::ANGLE);
    }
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
    template <typename V>
    void Fields(V& v) {
        ENEMY_BODY::Fields(v);
        v.Double(speed, fields::SPEED);
        v.Double(angle, fields::ANGLE);
        v.Int(clockwise, fields::CLOCKWISE);
    }
};

extern ObjectList<ENEMY_BODY> enemy_list;

// Walks the fields of an enemy of any class. A new class adds its case here and in NewBlankEnemy.
template <typename V>
void EnemyFields(V& v, ENEMY_BODY& e) {
    switch (e.kind) {
        case ENEMY_CLASS_LINEAR: static_cast<ENEMY_ACTION_LINEAR&>(e).Fields(v); break;
        case ENEMY_CLASS_LINEAR_TO_TURN: static_cast<ENEMY_ACTION_LINEAR_TO_TURN&>(e).Fields(v); break;
        case ENEMY_CLASS_LINEAR_ACCEL: static_cast<ENEMY_ACTION_LINEAR_ACCEL&>(e).Fields(v); break;
        case ENEMY_CLASS_CURVE: static_cast<ENEMY_ACTION_CURVE&>(e).Fields(v); break;
        case ENEMY_CLASS_STOP_TO_BACK:
        case ENEMY_CLASS_FORWARD_TO_STOP: e.Fields(v); break;
    }
}

// An enemy of the class with every field zero, unlinked, for a walk to fill; null for no class.
ENEMY_BODY* NewBlankEnemy(int kind);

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
