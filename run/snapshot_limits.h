// What a snapshot may hold: the states the game itself can reach, with room to spare and no more.
#pragma once

#include <cstddef>

// A snapshot comes from files that anyone can edit, so restoring one must only ever give a state
// the game can safely run. Every double must be finite; each figure below is far beyond anything
// the game makes (the golden scenarios' every pass is checked against them) yet small enough that
// drawing, moving and counting can never overflow.

// Objects: the field and this far beyond each of its edges. Bullets and enemies are removed at
// the field's edge; particles fly at most 20 passes from where they burst.
constexpr double SNAPSHOT_POSITION_MARGIN = 1000;
// Speeds and per-pass steps of every kind of object, in pixels (the fastest bullet makes 12).
constexpr double SNAPSHOT_MAX_SPEED = 100;
// Acceleration and turning rates, per 60 passes (the game's largest are a few units).
constexpr double SNAPSHOT_MAX_RATE = 1000;
// The radius of a rolling bullet and the amplitude of a weaving one (the game's: up to 60).
constexpr double SNAPSHOT_MAX_RADIUS = 1000;
// A particle's size and lifetime (the game's: up to 64 pixels, 20 passes).
constexpr int SNAPSHOT_MAX_PARTICLE_SIZE = 100;
constexpr int SNAPSHOT_MAX_PARTICLE_LIFE = 100;

// Objects of each list (the heaviest field the game makes holds some 2,700 bullets and a few
// hundred particles). A file past these is refused before it can take much memory.
constexpr size_t SNAPSHOT_MAX_ENEMIES = 1000;
constexpr size_t SNAPSHOT_MAX_SUBS = 1000;
constexpr size_t SNAPSHOT_MAX_BULLETS = 20000;
constexpr size_t SNAPSHOT_MAX_SHOTS = 1000;
constexpr size_t SNAPSHOT_MAX_PARTICLES = 20000;
