// Particles: short-lived decorative squares that burst out where things happen, and their motion.
#pragma once

#include <cstdint>

#include "core/object_list.h"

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
};

extern ObjectList<PARTICLE> particle_list;

void BurstOnHit(double x, double y);
void BurstOnKill(double x, double y);
void AppearFlash(double x, double y);
// Where the ship was hit.
void BurstOnPlayerDeath(double x, double y);

void UpdateParticles();
