// Sub-emitters: invisible objects that ride on a bullet of their own and fire from it.
#pragma once

#include <cstdint>

#include "fire/bullet.h"
#include "core/object_list.h"

enum SubClass : uint8_t {
    SUB_CLASS_TATENAGA = 0,
    SUB_CLASS_SEC_CHASE = 1,
    SUB_CLASS_SEC_VER = 2,
};

// How far inside the field a sub-emitter's child must be for it to go on. The boxes lie inside the
// bullet limits by at least a child's move in one frame, so a child is always still alive when its
// sub-emitter looks at it: a child that could move further in one frame would be deleted by the
// bullet walk while its sub-emitter still points at it.
constexpr double SUB_TATENAGA_MARGIN = 10;
constexpr double SUB_CHILD_MARGIN = 5;

class ENEMY_SUB {
public:
    double x;
    double y;
    double speed;
    double angle;
    int count = 0;
    // Not owned: the bullet belongs to bullet_list. Whoever clears bullet_list clears sub_list
    // right after, so a sub-emitter never reads a deleted child.
    ENEMY_BULLET* child = nullptr;
    ENEMY_SUB* prev = nullptr;
    ENEMY_SUB* next = nullptr;
    const SubClass kind;

    virtual ~ENEMY_SUB() = default;
    virtual void Update() {}

    // The fields every class has, in the order of the state's walk (world/fields.h); the child
    // is a reference to a bullet, walked as such.
    template <typename V>
    void Fields(V& v) {
        v.Double(x, fields::X);
        v.Double(y, fields::Y);
        v.Double(speed, fields::SPEED);
        v.Double(angle, fields::ANGLE);
        v.Int(count, fields::COUNT_DIGEST);
        v.Child(child);
    }

protected:
    ENEMY_SUB(SubClass kind, double x, double y, double speed, double angle);
    void End();
    bool ChildOutside(double margin) const;
};

// A leader at twice the speed that drops a bullet every 4 frames, leaving a line of five.
class ENEMY_SUB_TATENAGA : public ENEMY_SUB {
public:
    ENEMY_SUB_TATENAGA(double x, double y, double speed, double angle);
    void Update() override;
};

// A braking bullet that turns into a bullet aimed at the ship at fire_time.
class ENEMY_SUB_SEC_CHASE : public ENEMY_SUB {
public:
    int fire_time = 60;
    ENEMY_SUB_SEC_CHASE(double x, double y, double speed, double angle);
    void Update() override;
    template <typename V>
    void Fields(V& v) {
        ENEMY_SUB::Fields(v);
        v.Int(fire_time, Field{"fire time", 0, limits::COUNT});
    }
};

// A straight bullet that sheds a pair at right angles every 30 frames.
class ENEMY_SUB_SEC_VER : public ENEMY_SUB {
public:
    ENEMY_SUB_SEC_VER(double x, double y, double speed, double angle);
    void Update() override;
};

extern ObjectList<ENEMY_SUB> sub_list;

// Walks the fields of a sub-emitter of any class. A new class adds its case here, in NewBlankSub
// and in the child rules of sub.cpp.
template <typename V>
void SubFields(V& v, ENEMY_SUB& s) {
    switch (s.kind) {
        case SUB_CLASS_SEC_CHASE: static_cast<ENEMY_SUB_SEC_CHASE&>(s).Fields(v); break;
        case SUB_CLASS_TATENAGA:
        case SUB_CLASS_SEC_VER: s.Fields(v); break;
    }
}

// A sub-emitter of the class with every field zero and no child, unlinked; null for no class.
ENEMY_SUB* NewBlankSub(int kind);

// Why a bullet cannot be this sub-emitter's child, or null when it can: it must be of the class
// the sub-emitter makes, and unable to leave the field in one pass from inside the sub-emitter's
// box (else the bullet walk would delete it while the sub-emitter still points at it).
const char* ChildRefused(const ENEMY_SUB& sub, const ENEMY_BULLET& bullet);

// Each creates the sub-emitter with no child yet and links it at the head of sub_list.
ENEMY_SUB* NewSubTatenaga(double x, double y, double speed, double angle);
ENEMY_SUB* NewSubSecChase(double x, double y, double speed, double angle);
ENEMY_SUB* NewSubSecVer(double x, double y, double speed, double angle);

void ClearSubs();
