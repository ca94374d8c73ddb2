// Shared pieces of the fire patterns: schedule tests, the game's angle constants, side points.
#pragma once

#include <initializer_list>

#include "core/detmath.h"
#include "fire/bullet.h"
#include "shell/random.h"

// from <= count < to_exclusive on the multiples of step. The multiple is of count itself, not of
// count - from: "every 5 from 30" fires on 30, 35, ... because 30 happens to be a multiple.
inline bool Every(int count, int from, int to_exclusive, int step) {
    return from <= count && count < to_exclusive && count % step == 0;
}

inline bool InSet(int count, std::initializer_list<int> counts) {
    for (int c : counts) {
        if (c == count) return true;
    }
    return false;
}

// Degrees to radians in the game's own order, (d / 360 × 2) × PI; d × PI / 180 may round
// differently. An int argument is converted before the division: no pattern divides degrees in
// integers.
inline double DegreesToAngle(double degrees) { return degrees / 360 * 2 * PI; }

// Angles the game holds as constants (k degrees with PI = 3.141592), written to the last digit
// rather than computed.
constexpr double DEG_2 = 0.03490657777777778;
constexpr double DEG_3 = 0.05235986666666667;
constexpr double DEG_4 = 0.06981315555555556;
constexpr double DEG_6 = 0.10471973333333334;
constexpr double DEG_8 = 0.13962631111111112;
constexpr double DEG_10 = 0.17453288888888888;
constexpr double DEG_15 = 0.26179933333333333;
constexpr double DEG_20 = 0.34906577777777775;
constexpr double DEG_30 = 0.5235986666666667;
constexpr double DEG_45 = 0.785398;
constexpr double DEG_60 = 1.0471973333333333;
constexpr double DEG_72 = 1.2566368;
constexpr double DEG_90 = 1.570796;
constexpr double DEG_120 = 2.0943946666666666;
constexpr double DEG_210 = 3.665190666666667;
constexpr double DEG_330 = 5.759585333333334;
constexpr double DEG_360 = 6.283184;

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
