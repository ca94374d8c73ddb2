// Fresh against steady heaviest frame: child processes of the bench play the scenario in-process,
// timing each pass and counting its page faults, first in a fresh process and then warmed up.
#include "bench/fresh_bench.h"

#include <sys/resource.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "bench/bench_platform.h"
#include "bench/stats.h"

namespace {
constexpr int STEADY_RUNS = 3;

int64_t MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct PassTimes {
    std::vector<double> seconds;
    int64_t faults = 0;
};

PassTimes TimedRun(const Scenario& scenario) {
    BenchPlatform platform(ScenarioKeys(scenario), scenario.passes);
    PassTimes times;
    times.seconds.reserve(static_cast<size_t>(scenario.passes));
    int64_t faults_before = 0;
    platform.SetBeforePass([&](int64_t) { faults_before = MinorFaults(); });
    PlayScenario(scenario, platform, [&](int64_t) {
        times.seconds.push_back(std::chrono::duration<double>(BenchClock::now() - platform.PassStart()).count());
        times.faults += MinorFaults() - faults_before;
    });
    return times;
}

size_t Slowest(const std::vector<double>& seconds) {
    return static_cast<size_t>(std::max_element(seconds.begin(), seconds.end()) - seconds.begin());
}
}  // namespace

int FreshChild(const std::string& scenario_name) {
    for (const Scenario& scenario : AllScenarios()) {
        if (scenario.name != scenario_name) continue;
        PassTimes fresh = TimedRun(scenario);
        std::vector<std::vector<double>> steady;
        int64_t steady_faults = 0;
        for (int i = 0; i < STEADY_RUNS; ++i) {
            PassTimes run = TimedRun(scenario);
            steady.push_back(run.seconds);
            steady_faults = run.faults;
        }
        std::vector<double> steady_series = MedianSeries(steady);
        // The heaviest pass is the one slowest once warmed up; one pass rather than the slowest of
        // thousands, so that a fresh run is not judged by whichever pass the machine interrupted.
        size_t pass = Slowest(steady_series);
        std::printf("%.3f %zu %" PRId64 " %.3f %" PRId64 "\n", fresh.seconds[pass] * 1e6, pass, fresh.faults,
                    steady_series[pass] * 1e6, steady_faults);
        return 0;
    }
    std::fprintf(stderr, "vandrel_bench: no scenario %s\n", scenario_name.c_str());
    return 2;
}

FreshFigures MeasureFreshFrame(const std::string& self, const Scenario& scenario, int processes) {
    FreshFigures figures;
    std::vector<double> fresh, steady, ratios, fresh_faults, steady_faults;
    for (int i = 0; i < processes; ++i) {
        // The scenario's name comes from the bench's own table, so it is safe on a command line.
        std::string command = "'" + self + "' --fresh-child " + scenario.name;
        FILE* child = popen(command.c_str(), "r");
        if (child == nullptr) return figures;
        double fresh_us = 0, steady_us = 0;
        size_t pass = 0;
        long long faults_first = 0, faults_later = 0;
        int fields = std::fscanf(child, "%lf %zu %lld %lf %lld", &fresh_us, &pass, &faults_first, &steady_us,
                                 &faults_later);
        if (pclose(child) != 0 || fields != 5 || steady_us <= 0) return figures;
        if (i == 0) figures.pass = static_cast<int64_t>(pass);
        fresh.push_back(fresh_us);
        steady.push_back(steady_us);
        ratios.push_back(fresh_us / steady_us);
        fresh_faults.push_back(static_cast<double>(faults_first));
        steady_faults.push_back(static_cast<double>(faults_later));
    }
    figures.ok = !ratios.empty();
    figures.fresh_us = Median(fresh);
    figures.steady_us = Median(steady);
    figures.ratio = Median(ratios);
    figures.fresh_faults = Median(fresh_faults);
    figures.steady_faults = Median(steady_faults);
    return figures;
}
