// Sub-emitter behaviour: creating the child, firing from it and ending before it can leave.
#include "fire/sub.h"

// Holds every live sub-emitter; the three NewSub functions link each new one at its head.
ObjectList<ENEMY_SUB> sub_list;

ENEMY_SUB::ENEMY_SUB(SubClass kind, double x, double y, double speed, double angle)
    : x(x), y(y), speed(speed), angle(angle), kind(kind) {}

// Takes this sub-emitter out of sub_list; every caller returns straight after End and touches no
// member again.
void ENEMY_SUB::End() { sub_list.Remove(this); }

// True when the child's centre lies within `margin` of any edge; with margin 10, a child at x = 9
// or x = FIELD_WIDTH - 9 counts as outside. It reads `child`, which every Update sets at count 0
// before its first check.
bool ENEMY_SUB::ChildOutside(double margin) const {
    return child->x < margin || child->x > FIELD_WIDTH - margin || child->y < margin ||
           child->y > FIELD_HEIGHT - margin;
}

ENEMY_SUB_TATENAGA::ENEMY_SUB_TATENAGA(double x, double y, double speed, double angle)
    : ENEMY_SUB(SUB_CLASS_TATENAGA, x, y, speed, angle) {}

// The leader flies at twice the given speed and drops a bullet at the base speed at counts 4, 8,
// 12, 16 and 20. At count 20 the leader is removed, so only the five dropped bullets remain.
void ENEMY_SUB_TATENAGA::Update() {
    if (count == 0) {
        child = NewBulletNormal(x, y, speed + speed, angle);
    } else if (count >= 4 && count <= 20 && count % 4 == 0) {
        NewBulletNormal(child->x, child->y, speed, angle);
    }
    if (count == 20 || ChildOutside(SUB_TATENAGA_MARGIN)) {
        bullet_list.Remove(child);
        End();
        return;
    }
    count += 1;
}

ENEMY_SUB_SEC_CHASE::ENEMY_SUB_SEC_CHASE(double x, double y, double speed, double angle)
    : ENEMY_SUB(SUB_CLASS_SEC_CHASE, x, y, speed, angle) {}

// At count 0 the child is a braking bullet at speed 6. When count reaches fire_time (60 unless
// changed), an aimed bullet at `speed` replaces the child. If the child reaches the edge first,
// the sub-emitter ends without firing.
void ENEMY_SUB_SEC_CHASE::Update() {
    if (count == 0) child = NewBulletStall(x, y, 6, angle);
    if (count == fire_time) {
        NewBulletAimed(child->x, child->y, speed);
        bullet_list.Remove(child);
        End();
        return;
    }
    if (ChildOutside(SUB_CHILD_MARGIN)) {
        End();  // the child flies on as an ordinary bullet
        return;
    }
    count += 1;
}

ENEMY_SUB_SEC_VER::ENEMY_SUB_SEC_VER(double x, double y, double speed, double angle)
    : ENEMY_SUB(SUB_CLASS_SEC_VER, x, y, speed, angle) {}

// Sheds the pair at counts 30, 60, 90 and so on, at speed 2. Its only end is the child nearing the
// edge.
void ENEMY_SUB_SEC_VER::Update() {
    if (count == 0) {
        child = NewBulletNormal(x, y, speed, angle);
    } else if (count % 30 == 0) {
        NewBulletNormal(child->x, child->y, 2, angle + DEG_90);
        NewBulletNormal(child->x, child->y, 2, angle - DEG_90);
    }
    if (ChildOutside(SUB_CHILD_MARGIN)) {
        End();  // the child flies on as an ordinary bullet
        return;
    }
    count += 1;
}

ENEMY_SUB* NewSubTatenaga(double x, double y, double speed, double angle) {
    return sub_list.LinkAtHead(new ENEMY_SUB_TATENAGA(x, y, speed, angle));
}

ENEMY_SUB* NewSubSecChase(double x, double y, double speed, double angle) {
    return sub_list.LinkAtHead(new ENEMY_SUB_SEC_CHASE(x, y, speed, angle));
}

ENEMY_SUB* NewSubSecVer(double x, double y, double speed, double angle) {
    return sub_list.LinkAtHead(new ENEMY_SUB_SEC_VER(x, y, speed, angle));
}

void ClearSubs() { sub_list.Clear(); }

// The object comes from new and is not linked, so the caller must link or delete it; any kind
// outside the three classes gives null.
ENEMY_SUB* NewBlankSub(int kind) {
    switch (kind) {
        case SUB_CLASS_TATENAGA: return new ENEMY_SUB_TATENAGA(0, 0, 0, 0);
        case SUB_CLASS_SEC_CHASE: return new ENEMY_SUB_SEC_CHASE(0, 0, 0, 0);
        case SUB_CLASS_SEC_VER: return new ENEMY_SUB_SEC_VER(0, 0, 0, 0);
        default: return nullptr;
    }
}

// A SEC_CHASE sub-emitter needs a braking bullet and the other two need normal ones. Because the
// reach test is negated, a NaN reach is refused as well.
const char* ChildRefused(const ENEMY_SUB& sub, const ENEMY_BULLET& bullet) {
    const bool braking = sub.kind == SUB_CLASS_SEC_CHASE;
    if (bullet.kind != (braking ? BULLET_CLASS_STALL : BULLET_CLASS_NORMAL)) return "rides the wrong bullet";
    const double reach = braking ? static_cast<const ENEMY_BULLET_STALL&>(bullet).Reach()
                                 : static_cast<const ENEMY_BULLET_NORMAL&>(bullet).Reach();
    const double margin = sub.kind == SUB_CLASS_TATENAGA ? SUB_TATENAGA_MARGIN : SUB_CHILD_MARGIN;
    if (!(reach <= margin + BULLET_HALF)) return "'s bullet would leave the field under it";
    return nullptr;
}
