// Shared pieces of the fire patterns: schedule tests, tuning values, side points.
#pragma once

#include <initializer_list>

#include "core/detmath.h"
#include "core/geometry.h"
#include "fire/bullet.h"
#include "world/random.h"

// from <= count < to_exclusive on the multiples of step. The multiple is of count itself, not of
// count - from: "every 5 from 30" fires on 30, 35, ... because 30 happens to be a multiple.
inline bool EveryBefore(int count, int from, int to_exclusive, int step) {
    return from <= count && count < to_exclusive && count % step == 0;
}

inline bool InSet(int count, std::initializer_list<int> counts) {
    for (int c : counts) {
        if (c == count) return true;
    }
    return false;
}

// Single-precision tuning values widened to double.
constexpr double SPEED_STEP_0_4 = 0.4000000059604645;
constexpr double SPEED_1_2 = 1.2000000476837158;

// A uniform offset u × span − half with one draw; callers add or subtract it as their row says,
// and the sign matters for the bits.
inline double RandomOffset(double span, double half) { return RandUnit() * span - half; }

// The two points `distance` to either side of the line from (x, y) along `aim`: the first at
// aim − 90°, the second at aim + 90°.
struct SidePoints {
    double x1;
    double y1;
    double x2;
    double y2;
};

inline SidePoints Beside(double x, double y, double aim, double distance) {
    double s = vsin(aim);
    double c = vcos(aim);
    return {x + distance * s, y - distance * c, x - distance * s, y + distance * c};
}
