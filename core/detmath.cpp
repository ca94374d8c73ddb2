// vsin, vcos and vatan2: every operation below is rounded to double in the order written.
#include "core/detmath.h"

#include <cmath>
#include <cstdint>
#include <limits>

// Never rewrite these expressions algebraically: (t + ROUNDER) - ROUNDER, (a - (s - v)) and the
// like recover rounding errors, and any "simplification" or fused multiply-add changes the bits.

namespace {
static_assert(std::numeric_limits<double>::is_iec559, "the definition is in IEEE-754 doubles");

constexpr double INV_PIO2 = 0x1.45f306dc9c883p-1;
constexpr double PIO2_1 = 0x1.921fb54400000p+0;  // π/2 in three 33-bit pieces and a tail, so
constexpr double PIO2_2 = 0x1.0b4611a600000p-34;  // that k × piece is exact for |k| <= 2^20
constexpr double PIO2_3 = 0x1.3198a2e000000p-69;
constexpr double PIO2_4 = 0x1.b839a252049c1p-104;
constexpr double TWO_PI = 0x1.921fb54442d18p+2;
constexpr double TWO_POW_20 = 0x1.0000000000000p+20;
constexpr double TINY = 0x1.0000000000000p-27;
constexpr double ROUNDER = 0x1.8000000000000p+52;
constexpr double SPLIT = 0x1.0000002000000p+27;
constexpr double DBL_MAX_VALUE = 0x1.fffffffffffffp+1023;

constexpr double S1 = -0x1.5555555555555p-3;
constexpr double S2 = 0x1.1111111111069p-7;
constexpr double S3 = -0x1.a01a019ffe523p-13;
constexpr double S4 = 0x1.71de3a33a5801p-19;
constexpr double S5 = -0x1.ae642c51b4670p-26;
constexpr double S6 = 0x1.6109bd7e1ed16p-33;
constexpr double S7 = -0x1.9ffd810336fb3p-41;

constexpr double C1 = 0x1.555555555554bp-5;
constexpr double C2 = -0x1.6c16c16c15013p-10;
constexpr double C3 = 0x1.a01a019c8ed07p-16;
constexpr double C4 = -0x1.27e4f7f1410dap-22;
constexpr double C5 = 0x1.1ee9db8e2edb1p-29;
constexpr double C6 = -0x1.8fa65e910552cp-37;

constexpr double A1 = -0x1.555555555554bp-2;
constexpr double A2 = 0x1.9999999997630p-3;
constexpr double A3 = -0x1.2492492341c43p-3;
constexpr double A4 = 0x1.c71c7100e2415p-4;
constexpr double A5 = -0x1.745cf5a65baa5p-4;
constexpr double A6 = 0x1.3b1026f831628p-4;
constexpr double A7 = -0x1.10d3b478d05bcp-4;
constexpr double A8 = 0x1.dc80ad551cdffp-5;
constexpr double A9 = -0x1.88ecb9ec02a9dp-5;
constexpr double A10 = 0x1.c8c5825f915bep-6;

constexpr double THIRD = 0x1.5555555555555p-2;
constexpr double BIG = 0x1.0000000000000p+500;
constexpr double SMALL = 0x1.0000000000000p-500;
constexpr double DOWN = 0x1.0000000000000p-600;
constexpr double UP = 0x1.0000000000000p+600;

constexpr double PIO4_HI = 0x1.921fb54442d18p-1;
constexpr double TPIO4_HI = 0x1.2d97c7f3321d2p+1;
constexpr double PIO2_HI = 0x1.921fb54442d18p+0;
constexpr double PIO2_LO = 0x1.1a62633145c07p-54;
constexpr double PI_HI = 0x1.921fb54442d18p+1;
constexpr double PI_LO = 0x1.1a62633145c07p-53;
constexpr double ATAN_HALF_HI = 0x1.dac670561bb4fp-2;
constexpr double ATAN_HALF_LO = 0x1.a2b7f222f65e2p-56;
constexpr double ATAN_TWO_HI = 0x1.1b6e192ebbe44p+0;
constexpr double ATAN_TWO_LO = 0x1.b1b466a88828ep-54;
constexpr double PIO2_PLUS_HI = 0x1.0468a8ace4df6p+1;
constexpr double PIO2_PLUS_LO = 0x1.0620bf7406affp-55;
constexpr double PI_MINUS_HI = 0x1.56c6e7397f5aep+1;
constexpr double PI_MINUS_LO = 0x1.660b64ece6f4bp-53;

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// x = k·π/2 + (rh + rl) with |rh + rl| <= π/4 (a little more), n = k mod 4.
struct Reduced {
    int n;
    double rh;
    double rl;
};

Reduced Reduce(double x) {
    const double t = x * INV_PIO2;
    // Rounds to nearest with ties to even; floor(t + 0.5) would not at t = m + ½.
    const double k = (t + ROUNDER) - ROUNDER;
    const double a = x - (k * PIO2_1);
    const double b = k * PIO2_2;
    const double s = a - b;
    const double v = s - a;
    const double e = (a - (s - v)) - (b + v);
    const double c = k * PIO2_3;
    const double s2 = s - c;
    const double v2 = s2 - s;
    const double e2 = (s - (s2 - v2)) - (c + v2);
    const double tail = (e + e2) - (k * PIO2_4);
    const double rh = s2 + tail;
    const double rl = (s2 - rh) + tail;
    // Two's complement & 3 is k mod 4 for negative k as well.
    return {static_cast<int32_t>(k) & 3, rh, rl};
}

double KernelSin(double rh, double rl) {
    const double z = rh * rh;
    const double p = S1 + z * (S2 + z * (S3 + z * (S4 + z * (S5 + z * (S6 + z * S7)))));
    return rh + (((z * rh) * p) + (rl - ((0.5 * z) * rl)));
}

double KernelCos(double rh, double rl) {
    const double c = SPLIT * rh;
    const double hi = c - (c - rh);
    const double lo = rh - hi;
    const double zh = rh * rh;
    const double zl = (((hi * hi) - zh) + ((hi * lo) + (hi * lo))) + (lo * lo);
    const double q = C1 + zh * (C2 + zh * (C3 + zh * (C4 + zh * (C5 + zh * C6))));
    const double hz = 0.5 * zh;
    const double w = 1.0 - hz;
    const double tail = (((((1.0 - w) - hz) - (0.5 * zl)) + ((zh * zh) * q)) - (rh * rl));
    return w + tail;
}

// The steps both functions share; false when x is NaN or infinite. Large arguments fall back to
// fmod, which is exact and so the same in every C library.
bool Prepare(double& x) {
    if (!(std::fabs(x) <= DBL_MAX_VALUE)) return false;
    if (!(std::fabs(x * INV_PIO2) < TWO_POW_20)) x = std::fmod(x, TWO_PI);
    return true;
}
}  // namespace

double vsin(double x) {
    if (!Prepare(x)) return NOT_A_NUMBER;
    if (std::fabs(x) < TINY) return x;
    const Reduced r = Reduce(x);
    switch (r.n) {
        case 0: return KernelSin(r.rh, r.rl);
        case 1: return KernelCos(r.rh, r.rl);
        case 2: return -KernelSin(r.rh, r.rl);
        default: return -KernelCos(r.rh, r.rl);
    }
}

double vcos(double x) {
    if (!Prepare(x)) return NOT_A_NUMBER;
    if (std::fabs(x) < TINY) return 1.0;
    const Reduced r = Reduce(x);
    switch (r.n) {
        case 0: return KernelCos(r.rh, r.rl);
        case 1: return -KernelSin(r.rh, r.rl);
        case 2: return -KernelCos(r.rh, r.rl);
        default: return KernelSin(r.rh, r.rl);
    }
}

namespace {
// C99 Annex F's answers when an operand is zero, infinite or NaN; false for the general case.
bool Atan2Special(double y, double x, double& result) {
    if (std::isnan(y) || std::isnan(x)) {
        result = NOT_A_NUMBER;
    } else if (y == 0) {
        result = (std::signbit(x) ? std::copysign(PI_HI, y) : y);
    } else if (x == 0) {
        result = std::copysign(PIO2_HI, y);
    } else if (std::isinf(y)) {
        const double angle = std::isinf(x) ? (x > 0 ? PIO4_HI : TPIO4_HI) : PIO2_HI;
        result = std::copysign(angle, y);
    } else if (std::isinf(x)) {
        result = std::copysign(x > 0 ? 0.0 : PI_HI, y);
    } else {
        return false;
    }
    return true;
}

// atan(n / d) for 0 < n <= d as th + tail, and whether the split at atan(1/2) was used.
struct Octant {
    double th;
    double tail;
    bool half;
};

Octant AtanOfRatio(double n, double d) {
    const double u = n / d;
    if (u < TINY) return {u, 0.0, false};  // atan(u) rounds to u; also u = 0 after underflow
    // Exact rescaling keeps the products below from overflowing or losing bits to underflow.
    if (d > BIG) {
        n = n * DOWN;
        d = d * DOWN;
    } else if (d < SMALL) {
        n = n * UP;
        d = d * UP;
    }
    double num, dh, dl;
    bool half;
    if (u <= THIRD) {
        num = n;
        dh = d;
        dl = 0.0;
        half = false;
    } else {
        // atan(u) = atan(1/2) + atan((2n - d) / (2d + n)); the denominator kept as an exact sum.
        num = (n + n) - d;
        const double d2 = d + d;
        dh = d2 + n;
        const double bv = dh - d2;
        dl = (d2 - (dh - bv)) + (n - bv);
        half = true;
    }
    double th = num / dh;
    double c = SPLIT * th;
    const double th_h = c - (c - th);
    const double th_l = th - th_h;
    c = SPLIT * dh;
    const double dh_h = c - (c - dh);
    const double dh_l = dh - dh_h;
    const double p = th * dh;
    const double pe = ((((th_h * dh_h) - p) + (th_h * dh_l)) + (th_l * dh_h)) + (th_l * dh_l);
    const double rem = (num - p) - pe;
    const double tl = (rem - (th * dl)) / dh;
    const double z = th * th;
    const double q =
        A1 + z * (A2 + z * (A3 + z * (A4 + z * (A5 + z * (A6 + z * (A7 + z * (A8 + z * (A9 + z * A10))))))));
    const double tail = ((th * z) * q) + (tl - (z * tl));
    return {th, tail, half};
}

// The angle atan(n / d) is added to or subtracted from, as hi + lo, for the octant of (x, y).
struct Base {
    double hi;
    double lo;
    bool subtract;
};

// Indexed by [split at atan(1/2)][|y| > |x|][x > 0]; φ = atan(n / d).
constexpr Base BASES[2][2][2] = {
    {{{PI_HI, PI_LO, true}, {0.0, 0.0, false}},                     // π − φ, φ
     {{PIO2_HI, PIO2_LO, false}, {PIO2_HI, PIO2_LO, true}}},        // π/2 + φ, π/2 − φ
    {{{PI_MINUS_HI, PI_MINUS_LO, true}, {ATAN_HALF_HI, ATAN_HALF_LO, false}},
     {{PIO2_PLUS_HI, PIO2_PLUS_LO, false}, {ATAN_TWO_HI, ATAN_TWO_LO, true}}},
};
}  // namespace

double vatan2(double y, double x) {
    double special;
    if (Atan2Special(y, x, special)) return special;

    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    const bool swap = ay > ax;
    Octant o = swap ? AtanOfRatio(ax, ay) : AtanOfRatio(ay, ax);

    const Base& base = BASES[o.half][swap][x > 0];
    if (base.subtract) {
        o.th = -o.th;
        o.tail = -o.tail;
    }
    const double s = base.hi + o.th;
    const double e = (base.hi - s) + o.th;
    const double r = s + (e + (base.lo + o.tail));
    return y < 0 ? -r : r;
}
