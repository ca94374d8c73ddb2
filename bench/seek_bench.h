// The replay viewer on a ten-minute session: opening it (checking every digest and keeping
// keyframes) and seeking to passes spread over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SeekFigures {
    bool ok = false;
    std::string error;      // why not ok
    int64_t passes = 0;     // the session's length
    double open_ms = 0;     // median of the runs
    double seek_median_ms = 0;
    double seek_max_ms = 0; // the slowest seek of all runs
    size_t keyframes = 0;
    double keyframe_mb = 0;
};

SeekFigures MeasureSeeking(int runs);
