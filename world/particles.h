// Particles: short-lived decorative squares that burst out where things happen, and their motion.
#pragma once

#include <cstdint>

#include "core/object_list.h"
#include "world/fields.h"

struct PARTICLE {
    double x;
    double y;
    double speed;
    double angle;
    int size;
    int colorful;
    int count;
    int life;
    PARTICLE* prev;
    PARTICLE* next;
    // speed and angle never change; the per-frame step is worked out once, bit for bit the same.
    double step_x;
    double step_y;

    // In the order of the state's walk (world/fields.h).
    template <typename V>
    void Fields(V& v) {
        v.Double(x, fields::X_DIGEST);
        v.Double(y, fields::Y_DIGEST);
        v.Double(speed, fields::SPEED);
        v.Double(angle, fields::ANGLE);
        v.Int(size, Field{"size", 0, limits::PARTICLE_SIZE, IN_SNAPSHOT | IN_DIGEST});
        v.Int(colorful, Field{"colourful", 0, 1});
        v.Int(count, Field{"count", 0, limits::PARTICLE_LIFE, IN_SNAPSHOT | IN_DIGEST});
        v.Int(life, Field{"life", 0, limits::PARTICLE_LIFE, IN_SNAPSHOT | IN_DIGEST});
        v.Double(step_x, fields::STEP);
        v.Double(step_y, fields::STEP);
    }
};

extern ObjectList<PARTICLE> particle_list;

void BurstOnHit(double x, double y);
void BurstOnKill(double x, double y);
void AppearFlash(double x, double y);
// Where the ship was hit.
void BurstOnPlayerDeath(double x, double y);

void UpdateParticles();
