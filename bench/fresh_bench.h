// The heaviest frame of a fresh process against the same scenario's once the process has warmed up:
// what the first burst of objects costs in page faults and time.
#pragma once

#include <cstdint>
#include <string>

#include "bench/scenarios.h"

struct FreshFigures {
    bool ok = false;
    int64_t pass = 0;           // the heaviest pass: the slowest of the warmed-up runs (first process)
    double fresh_us = 0;        // that pass in a fresh process's first run; median over the processes
    double steady_us = 0;       // that pass's median over the runs after it; median over the processes
    double ratio = 0;           // median over the processes of fresh / steady
    double fresh_faults = 0;    // minor page faults over all passes of the first run, median
    double steady_faults = 0;   // the same over a later run
};

// Starts `processes` fresh copies of this program (`self`), each running FreshChild.
FreshFigures MeasureFreshFrame(const std::string& self, const Scenario& scenario, int processes);
// In the child: plays the scenario once fresh and a few times more, and prints one line of figures.
int FreshChild(const std::string& scenario_name);
