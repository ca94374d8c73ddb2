// How many objects a snapshot may hold: past these it is refused before it can take much memory.
#pragma once

#include <cstddef>

// Objects of each list (the heaviest field the game makes holds some 2,700 bullets and a few
// hundred particles). What each field may hold is declared with the field (world/fields.h).
constexpr size_t SNAPSHOT_MAX_ENEMIES = 1000;
constexpr size_t SNAPSHOT_MAX_SUBS = 1000;
constexpr size_t SNAPSHOT_MAX_BULLETS = 20000;
constexpr size_t SNAPSHOT_MAX_SHOTS = 1000;
constexpr size_t SNAPSHOT_MAX_PARTICLES = 20000;
