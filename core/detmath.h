// The game's own sin, cos and atan2: the same bits on every CPU, compiler and C library.
#pragma once

// The C library's sin, cos and atan2 may differ in the last bit between machines (FMA code paths,
// other libraries, other CPUs), and one bit is enough to make a replay desync. These are defined
// operation by operation, so every IEEE-754 machine without fused multiply-add (build with
// -ffp-contract=off) and without flush-to-zero gives the same result. Accuracy: under 0.8 ulp.
// Arguments with |x| >= 1647099.33 are reduced by fmod(x, 2π) instead: same bits, less accurate.

// Raised when the definition changes and old replays may no longer follow their recorded path.
constexpr int DETMATH_VERSION = 1;

double vsin(double x);
double vcos(double x);
// atan2(y, x) in C's argument order, with C's special cases for zeros, infinities and NaN.
double vatan2(double y, double x);
