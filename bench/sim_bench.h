// Headless simulation figures: pass rate, pass times and the peak object counts of a scenario.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bench/scenarios.h"

struct Peak {
    size_t count = 0;
    int64_t pass = 0;  // the first pass that reached it
};

struct SimFigures {
    int64_t passes = 0;
    double passes_per_second = 0;  // passes over the summed pass times; median of the runs
    double mean_us = 0;            // median of the runs
    double max_us = 0;             // the slowest pass by its median time over the runs
    int64_t max_pass = 0;
    Peak enemies, subs, bullets;   // the same in every run
};

SimFigures MeasureSimulation(const Scenario& scenario, int runs);

// The headless pass rate with unseen drawing skipped, as the game runs headless, against the same
// runs with every draw call made; the two kinds of run alternate.
struct SkipFigures {
    double skipped_per_second = 0;  // medians of the runs
    double drawn_per_second = 0;
    double ratio = 0;               // median of the runs' skipped / drawn
};

SkipFigures MeasureDrawingSkip(const Scenario& scenario, int runs);
