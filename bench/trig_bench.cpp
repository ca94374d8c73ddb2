// Calls timed over a table of arguments shaped like the game's: angles within ±67.4 (the largest any
// scenario passes to sin or cos) and aims between two points of the 400 × 600 field, a little beyond.
#include "bench/trig_bench.h"

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "bench/stats.h"
#include "core/detmath.h"

namespace {
constexpr size_t ARGUMENTS = size_t(1) << 16;  // small enough to stay in the cache
constexpr int SWEEPS = 40;
constexpr double LARGEST_ANGLE = 67.4;
volatile double sink;  // where the sums go, so that no call is left out

struct Arguments {
    std::vector<double> angles, dy, dx;
};

Arguments MakeArguments() {
    std::mt19937_64 engine(13);
    std::uniform_real_distribution<double> angle(-LARGEST_ANGLE, LARGEST_ANGLE), x(-20, 420), y(-20, 620);
    Arguments a;
    for (size_t i = 0; i < ARGUMENTS; ++i) {
        a.angles.push_back(angle(engine));
        a.dy.push_back(y(engine) - y(engine));
        a.dx.push_back(x(engine) - x(engine));
    }
    return a;
}

// ns a call over every argument, SWEEPS times; the sum keeps every result alive.
template <typename Call>
double NsPerCall(Call call) {
    const auto start = std::chrono::steady_clock::now();
    double sum = 0;
    for (int sweep = 0; sweep < SWEEPS; ++sweep) {
        for (size_t i = 0; i < ARGUMENTS; ++i) sum += call(i);
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    sink = sum;
    return elapsed.count() / (double(SWEEPS) * ARGUMENTS);
}
}  // namespace

TrigFigures MeasureTrig(int runs) {
    const Arguments a = MakeArguments();
    const std::vector<double>& t = a.angles;
    std::vector<double> samples[TRIG_ROWS][2];
    for (int run = 0; run < runs; ++run) {
        samples[0][0].push_back(NsPerCall([&](size_t i) { return vsin(t[i]); }));
        samples[0][1].push_back(NsPerCall([&](size_t i) { return std::sin(t[i]); }));
        samples[1][0].push_back(NsPerCall([&](size_t i) { return vcos(t[i]); }));
        samples[1][1].push_back(NsPerCall([&](size_t i) { return std::cos(t[i]); }));
        samples[2][0].push_back(NsPerCall([&](size_t i) { return vatan2(a.dy[i], a.dx[i]); }));
        samples[2][1].push_back(NsPerCall([&](size_t i) { return std::atan2(a.dy[i], a.dx[i]); }));
    }
    const char* const names[TRIG_ROWS] = {"sin", "cos", "atan2"};
    TrigFigures figures;
    for (int row = 0; row < TRIG_ROWS; ++row) {
        figures.rows[row] = {names[row], Median(samples[row][0]), Median(samples[row][1])};
    }
    return figures;
}
