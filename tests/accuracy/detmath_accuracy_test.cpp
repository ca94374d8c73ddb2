// vsin, vcos and vatan2 against MPFR at 160 bits: within 1 ulp on the game's ranges and the edges.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "core/detmath.h"

namespace {
constexpr mpfr_prec_t EXACT_BITS = 160;
constexpr double MAX_ULP = 1.0;
constexpr double PI_HI = 0x1.921fb54442d18p+1;
constexpr double PIO2_HI = 0x1.921fb54442d18p+0;
// Above this, arguments are reduced by fmod(x, 2π): deterministic but deliberately inaccurate.
constexpr double REDUCTION_LIMIT = 1647099.0;

// MPFR numbers for one computation, freed on scope exit.
class Exact {
public:
    Exact() {
        mpfr_inits2(EXACT_BITS, value_, y_, x_, error_, (mpfr_ptr) nullptr);
    }
    ~Exact() { mpfr_clears(value_, y_, x_, error_, (mpfr_ptr) nullptr); }
    Exact(const Exact&) = delete;
    Exact& operator=(const Exact&) = delete;

    // |got − f(x)| in ulps of the exact value, as binary64 ulps (subnormal spacing below 2^-1022).
    double UlpsSin(double x, double got) {
        mpfr_set_d(x_, x, MPFR_RNDN);
        mpfr_sin(value_, x_, MPFR_RNDN);
        return Ulps(got);
    }
    double UlpsCos(double x, double got) {
        mpfr_set_d(x_, x, MPFR_RNDN);
        mpfr_cos(value_, x_, MPFR_RNDN);
        return Ulps(got);
    }
    double UlpsAtan2(double y, double x, double got) {
        mpfr_set_d(y_, y, MPFR_RNDN);
        mpfr_set_d(x_, x, MPFR_RNDN);
        mpfr_atan2(value_, y_, x_, MPFR_RNDN);
        return Ulps(got);
    }

private:
    double Ulps(double got) {
        if (mpfr_zero_p(value_)) return got == 0 ? 0.0 : INFINITY;
        // value in [2^(e-1), 2^e): one ulp is 2^(e-53), never below the subnormal spacing 2^-1074.
        const mpfr_exp_t e = mpfr_get_exp(value_);
        const long ulp_exponent = std::max<long>(static_cast<long>(e) - 53, -1074);
        mpfr_sub_d(error_, value_, got, MPFR_RNDN);
        mpfr_abs(error_, error_, MPFR_RNDN);
        mpfr_mul_2si(error_, error_, -ulp_exponent, MPFR_RNDN);
        return mpfr_get_d(error_, MPFR_RNDU);
    }

    mpfr_t value_, y_, x_, error_;
};

struct Worst {
    double ulps = 0;
    std::string where;

    void Note(double ulps_here, const char* function, double a, double b = NAN) {
        if (!(ulps_here > ulps) && !std::isnan(ulps_here)) return;
        ulps = std::isnan(ulps_here) ? INFINITY : ulps_here;
        char text[128];
        if (std::isnan(b)) {
            std::snprintf(text, sizeof text, "%s(%a)", function, a);
        } else {
            std::snprintf(text, sizeof text, "%s(%a, %a)", function, a, b);
        }
        where = text;
    }
};

// Random arguments from a fixed seed, so a failure repeats.
class Arguments {
public:
    double Uniform(double lo, double hi) { return lo + (hi - lo) * unit_(engine_); }
    // sign · 10^u with u uniform in [lo, hi].
    double LogUniform(double lo, double hi) {
        const double m = std::pow(10.0, Uniform(lo, hi));
        return (engine_() & 1) != 0 ? -m : m;
    }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }

private:
    std::mt19937_64 engine_{20261213};
    std::uniform_real_distribution<double> unit_{0.0, 1.0};
};

void CheckSinCos(const std::function<double(Arguments&)>& argument, int count, Worst& worst) {
    Arguments args;
    Exact exact;
    for (int i = 0; i < count; ++i) {
        const double x = argument(args);
        ASSERT_LT(std::fabs(x), REDUCTION_LIMIT);
        worst.Note(exact.UlpsSin(x, vsin(x)), "vsin", x);
        worst.Note(exact.UlpsCos(x, vcos(x)), "vcos", x);
    }
}

void CheckAtan2(const std::function<void(Arguments&, double&, double&)>& arguments, int count, Worst& worst) {
    Arguments args;
    Exact exact;
    for (int i = 0; i < count; ++i) {
        double y, x;
        arguments(args, y, x);
        const double got = vatan2(y, x);
        EXPECT_LE(std::fabs(got), PI_HI);
        worst.Note(exact.UlpsAtan2(y, x, got), "vatan2", y, x);
    }
}
}  // namespace

TEST(DetMathAccuracy, SinAndCosWithinOneUlp) {
    struct Range {
        const char* name;
        std::function<double(Arguments&)> argument;
        int count;
    } ranges[] = {
        // Bullet, enemy and particle angles stay within ±67.4 (several turns of a spinning pattern).
        {"the game's angles", [](Arguments& a) { return a.Uniform(-70, 70); }, 100000},
        {"one turn either way", [](Arguments& a) { return a.Uniform(-2 * PI_HI, 2 * PI_HI); }, 50000},
        {"larger turns", [](Arguments& a) { return a.Uniform(-REDUCTION_LIMIT, REDUCTION_LIMIT); }, 20000},
        {"tiny and subnormal", [](Arguments& a) { return a.LogUniform(-323, -5); }, 20000},
        // Near multiples of π/2 the reduced argument cancels down to a few bits.
        {"next to k·π/2",
         [](Arguments& a) {
             const double near = a.Int(-100000, 100000) * PIO2_HI;
             return std::nextafter(near, a.Int(0, 1) != 0 ? INFINITY : -INFINITY);
         },
         30000},
        {"around the polynomial edge π/4",
         [](Arguments& a) { return (a.Int(0, 1) != 0 ? 1 : -1) * (PIO2_HI / 2) * (1 + a.Uniform(-1e-3, 1e-3)); },
         20000},
    };
    for (const Range& range : ranges) {
        Worst worst;
        CheckSinCos(range.argument, range.count, worst);
        std::printf("%-32s %6d args  max %.3f ulp at %s\n", range.name, range.count, worst.ulps,
                    worst.where.c_str());
        EXPECT_LE(worst.ulps, MAX_ULP) << range.name << ": " << worst.where;
    }
}

TEST(DetMathAccuracy, Atan2WithinOneUlp) {
    struct Range {
        const char* name;
        std::function<void(Arguments&, double&, double&)> arguments;
        int count;
    } ranges[] = {
        // Aiming from an enemy or a bullet to the ship in a 400 × 600 field, and a little beyond.
        {"the game's aims",
         [](Arguments& a, double& y, double& x) { y = a.Uniform(-650, 650), x = a.Uniform(-450, 450); }, 100000},
        {"whole-pixel aims",
         [](Arguments& a, double& y, double& x) { y = a.Int(-650, 650), x = a.Int(-450, 450); }, 30000},
        {"independent magnitudes",
         [](Arguments& a, double& y, double& x) { y = a.LogUniform(-300, 300), x = a.LogUniform(-300, 300); },
         30000},
        {"subnormal and huge, same scale",
         [](Arguments& a, double& y, double& x) {
             const double scale = a.Int(0, 1) != 0 ? 0x1p-1070 : 0x1p+1020;
             y = a.Uniform(-4, 4) * scale, x = a.Uniform(-4, 4) * scale;
         },
         20000},
        // Ratios at the splits: 1, ½, tan(π/8), 1/3 and 2^-27.
        {"ratios at the splits",
         [](Arguments& a, double& y, double& x) {
             const double splits[] = {1.0, 0.5, 0.41421356237309503, 0x1.5555555555555p-2, 0x1p-27};
             x = a.LogUniform(-5, 5);
             y = x * splits[a.Int(0, 4)] * (1 + a.Int(-64, 64) * 0x1p-52);
             if (a.Int(0, 1) != 0) std::swap(x, y);
         },
         40000},
    };
    for (const Range& range : ranges) {
        Worst worst;
        CheckAtan2(range.arguments, range.count, worst);
        std::printf("%-32s %6d args  max %.3f ulp at %s\n", range.name, range.count, worst.ulps,
                    worst.where.c_str());
        EXPECT_LE(worst.ulps, MAX_ULP) << range.name << ": " << worst.where;
    }
}
