// The field's geometry shared by movement, collision and drawing: the game's PI, its angle
// constants, the field bounds, the hit-box sizes and the one box-overlap test. Includes nothing.
#pragma once

// The game's PI; every angle below is derived from it, not from the true value.
constexpr double PI = 3.141592;

// Degrees to radians in the game's own order, (d / 360 × 2) × PI; d × PI / 180 may round
// differently. An int argument is converted before the division: no caller divides degrees in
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
constexpr double DEG_12 = 0.20943946666666668;
constexpr double DEG_15 = 0.26179933333333333;
constexpr double DEG_20 = 0.34906577777777775;
constexpr double DEG_30 = 0.5235986666666667;
constexpr double DEG_45 = 0.785398;
constexpr double DEG_60 = 1.0471973333333333;
constexpr double DEG_72 = 1.2566368;
constexpr double DEG_90 = 1.570796;
constexpr double DEG_120 = 2.0943946666666666;
constexpr double DEG_180 = 3.141592;
constexpr double DEG_210 = 3.665190666666667;
constexpr double DEG_330 = 5.759585333333334;
constexpr double DEG_360 = 6.283184;

// The play field, left of the score panel.
constexpr int FIELD_WIDTH = 400;
constexpr int FIELD_HEIGHT = 600;

// Half sizes of the hit boxes; the ship, enemies and shots are drawn at the same size, bullets
// larger than they hit.
constexpr double SHIP_HALF = 2;
constexpr double BULLET_HALF = 1;
constexpr double ENEMY_HALF = 20;
constexpr double SHOT_HALF_W = 3;
constexpr double SHOT_HALF_H = 9;

// Whether the spans a ± a_half and b ± b_half meet (touching counts), as the product of the two
// edge gaps: the form the game has always used, kept for its exact results at the edges.
inline bool SpansMeet(double a, double a_half, double b, double b_half) {
    return (a - a_half - (b + b_half)) * (a + a_half - (b - b_half)) <= 0;
}

inline bool BoxesOverlap(double ax, double ay, double a_half_w, double a_half_h, double bx, double by,
                         double b_half_w, double b_half_h) {
    return SpansMeet(ax, a_half_w, bx, b_half_w) && SpansMeet(ay, a_half_h, by, b_half_h);
}
