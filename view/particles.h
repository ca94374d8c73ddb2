// Drawing the particles: each colourful one in a colour drawn from the random stream.
#pragma once

#include <cstdint>

#include "world/particles.h"

constexpr int PARTICLE_COLOR_COUNT = 7;
extern const uint32_t particle_colors[PARTICLE_COLOR_COUNT];

// Draws a random colour per colourful particle, so it advances the random stream, drawn or not.
void DrawParticles();
