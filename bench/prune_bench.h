// Keeping runs in a full folder: the end of a run (its replay written, the folder pruned) with
// thousands of kept files.
#pragma once

#include <string>

struct PruneFigures {
    bool ok = false;
    std::string error;
    int kept = 0;              // files in the folder
    double median_ms = 0;      // one run's end, written and pruned
    double slowest_ms = 0;
};

PruneFigures MeasurePruning(int runs, int kept);
