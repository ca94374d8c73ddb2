// The four bursts, particle motion and ageing.
#include "world/particles.h"

#include "core/detmath.h"
#include "world/random.h"

ObjectList<PARTICLE> particle_list;

namespace {
// One row per burst kind: the ranges of its four draws, taken in the order life, size, angle, speed.
struct BurstKind {
    int count;
    int life_low, life_high;
    int size_low, size_high;
    double angle_span, angle_low;
    double speed_span, speed_low;
    int colorful;
};

constexpr BurstKind HIT_SPARKS = {2, 4, 7, 4, 8, 3.141592, 3.141592, 7, 3, 1};  // upwards only
constexpr BurstKind KILL_BURST = {4, 7, 10, 12, 36, 6.283184, 0, 12, 3, 1};
constexpr BurstKind APPEAR_FLASH = {4, 4, 7, 36, 60, 6.283184, 0, 1, 1, 0};
constexpr BurstKind SHIP_BURST = {40, 7, 20, 4, 64, 6.283184, 0, 15, 5, 1};

// Each particle makes four draws on the shared random stream, so a burst advances it by four times
// its count; a ship burst takes 160. Changing a row's count or the draw order shifts every later
// draw in the game.
void Burst(const BurstKind& kind, double x, double y) {
    for (int i = 0; i < kind.count; ++i) {
        PARTICLE* p = new PARTICLE();
        p->x = x;
        p->y = y;
        p->life = RandInt(kind.life_low, kind.life_high);
        p->size = RandInt(kind.size_low, kind.size_high);
        // The angle falls in [angle_low, angle_low + angle_span]; for the hit sparks that is pi to
        // about 2pi, and a full circle for the other kinds.
        p->angle = RandUnit() * kind.angle_span + kind.angle_low;
        p->speed = RandUnit() * kind.speed_span + kind.speed_low;
        p->colorful = kind.colorful;
        p->count = 0;
        // Worked out here once so that the update loop only adds the same stored step each frame.
        p->step_x = vcos(p->angle) * p->speed;
        p->step_y = vsin(p->angle) * p->speed;
        particle_list.LinkAtHead(p);
    }
}
}  // namespace

void BurstOnHit(double x, double y) { Burst(HIT_SPARKS, x, y); }

void BurstOnKill(double x, double y) { Burst(KILL_BURST, x, y); }

void AppearFlash(double x, double y) { Burst(APPEAR_FLASH, x, y); }

void BurstOnPlayerDeath(double x, double y) { Burst(SHIP_BURST, x, y); }

void UpdateParticles() {
    particle_list.ForEach([](PARTICLE* p) {
        p->x += p->step_x;
        p->y += p->step_y;
        p->count += 1;
        // count starts at 0 and is checked after the move, so a particle of life 4 moves on five
        // updates and is removed on the fifth.
        if (p->count > p->life) particle_list.Remove(p);
    });
}
