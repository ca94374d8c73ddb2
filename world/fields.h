// How the game's state declares its fields, once: each object class and the game's globals walk
// their fields in one order with what each may hold, and every walk over the state (snapshots,
// the state digest and the object dump, the trace line, the reset) is a visitor of that list.
#pragma once

#include <limits>

#include "core/geometry.h"

// What a walk does with a field.
enum FieldUse : unsigned {
    IN_SNAPSHOT = 1,  // written to snapshots and read back
    IN_DIGEST = 2,    // in the state digest and the object dump
    NOT_RESTORED = 4, // read from a snapshot and checked, but never put back (the player's own)
};

// One field: its name in errors, the values a snapshot may hold for it (every double must also be
// finite), its uses and its column in the trace line (-1 for none).
struct Field {
    const char* name;
    double low;
    double high;
    unsigned uses = IN_SNAPSHOT;
    int column = -1;
};

// A snapshot comes from files anyone can edit, so restoring one must only ever give a state the
// game can safely run. Each limit below is far beyond anything the game makes (every pass of the
// golden scenarios is checked against them) yet small enough that drawing, moving and counting
// never overflow.
namespace limits {
constexpr double ANY = std::numeric_limits<double>::max();  // finite, nothing more
// Objects: the field and this far beyond each of its edges. Bullets and enemies are removed at
// the field's edge; particles fly at most 20 passes from where they burst.
constexpr double POSITION_MARGIN = 1000;
// Speeds and per-pass steps of every kind of object, in pixels (the fastest bullet makes 12).
constexpr double SPEED = 100;
// Acceleration and turning rates, per 60 passes (the game's largest are a few units).
constexpr double RATE = 1000;
// The radius of a rolling bullet and the amplitude of a weaving one (the game's: up to 60).
constexpr double RADIUS = 1000;
// Every counter of the game stays far below this; a larger one would overflow it.
constexpr double COUNT = 1000000000;
// A particle's size and lifetime (the game's: up to 64 pixels, 20 passes).
constexpr double PARTICLE_SIZE = 100;
constexpr double PARTICLE_LIFE = 100;
}  // namespace limits

// The fields most classes share.
namespace fields {
constexpr Field X{"x", -limits::POSITION_MARGIN, FIELD_WIDTH + limits::POSITION_MARGIN};
constexpr Field Y{"y", -limits::POSITION_MARGIN, FIELD_HEIGHT + limits::POSITION_MARGIN};
constexpr Field X_DIGEST{"x", X.low, X.high, IN_SNAPSHOT | IN_DIGEST};
constexpr Field Y_DIGEST{"y", Y.low, Y.high, IN_SNAPSHOT | IN_DIGEST};
constexpr Field SPEED{"speed", -limits::SPEED, limits::SPEED};
constexpr Field SPEED_DIGEST{"speed", -limits::SPEED, limits::SPEED, IN_SNAPSHOT | IN_DIGEST};
constexpr Field ANGLE{"angle", -limits::ANY, limits::ANY};
constexpr Field ANGLE_DIGEST{"angle", -limits::ANY, limits::ANY, IN_SNAPSHOT | IN_DIGEST};
constexpr Field STEP{"step", -limits::SPEED, limits::SPEED};
constexpr Field RATE{"rate", -limits::RATE, limits::RATE};
constexpr Field RADIUS{"radius", -limits::RADIUS, limits::RADIUS};
constexpr Field PHASE{"phase", -limits::ANY, limits::ANY};
constexpr Field COSINE{"cosine", -1, 1};
constexpr Field SINE{"sine", -1, 1};
constexpr Field COUNT{"count", 0, limits::COUNT};
constexpr Field COUNT_DIGEST{"count", 0, limits::COUNT, IN_SNAPSHOT | IN_DIGEST};
constexpr Field CLOCKWISE{"clockwise", 0, 1};
}  // namespace fields
