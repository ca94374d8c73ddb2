// Headless simulation runs: a pass is timed from the end of its message pump to the pass hook,
// which is the game's whole work (update and draw calls into the headless backend, which records
// nothing) and none of the bench's own; the object counts are taken after the clock has stopped.
#include "bench/sim_bench.h"

#include <algorithm>
#include <vector>

#include "bench/bench_platform.h"
#include "bench/stats.h"
#include "enemy/enemy.h"
#include "fire/bullet.h"
#include "fire/sub.h"

namespace {
void Track(Peak& peak, size_t count, int64_t pass) {
    if (count > peak.count) peak = {count, pass};
}

std::vector<double> RunOnce(const Scenario& scenario, SimFigures& figures, bool draw_unseen = false) {
    BenchPlatform platform(ScenarioKeys(scenario), scenario.passes);
    platform.DrawUnseen(draw_unseen);
    std::vector<double> seconds;
    seconds.reserve(static_cast<size_t>(scenario.passes));
    figures.enemies = figures.subs = figures.bullets = {};
    PlayScenario(scenario, platform, [&](int64_t pass) {
        seconds.push_back(std::chrono::duration<double>(BenchClock::now() - platform.PassStart()).count());
        Track(figures.enemies, enemy_list.Size(), pass);
        Track(figures.subs, sub_list.Size(), pass);
        Track(figures.bullets, bullet_list.Size(), pass);
    });
    return seconds;
}

double Rate(const std::vector<double>& seconds) {
    double total = 0;
    for (double s : seconds) total += s;
    return total > 0 ? static_cast<double>(seconds.size()) / total : 0;
}
}  // namespace

SimFigures MeasureSimulation(const Scenario& scenario, int runs) {
    SimFigures figures;
    std::vector<std::vector<double>> series;
    std::vector<double> rates, means;
    for (int i = 0; i < runs; ++i) {
        series.push_back(RunOnce(scenario, figures));
        rates.push_back(Rate(series.back()));
        means.push_back(Mean(series.back()) * 1e6);
    }
    std::vector<double> per_pass = MedianSeries(series);
    figures.passes = static_cast<int64_t>(per_pass.size());
    figures.passes_per_second = Median(rates);
    figures.mean_us = Median(means);
    auto slowest = std::max_element(per_pass.begin(), per_pass.end());
    if (slowest != per_pass.end()) {
        figures.max_us = *slowest * 1e6;
        figures.max_pass = slowest - per_pass.begin();
    }
    return figures;
}

SkipFigures MeasureDrawingSkip(const Scenario& scenario, int runs) {
    SimFigures ignored;
    std::vector<double> skipped, drawn, ratios;
    for (int i = 0; i < runs; ++i) {
        skipped.push_back(Rate(RunOnce(scenario, ignored)));
        drawn.push_back(Rate(RunOnce(scenario, ignored, true)));
        ratios.push_back(drawn.back() > 0 ? skipped.back() / drawn.back() : 0);
    }
    return {Median(skipped), Median(drawn), Median(ratios)};
}
