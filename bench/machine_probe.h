// What the machine itself contributes to the figures: its processor, its load, and how late its
// sleeps wake up when nothing of the game is involved.
#pragma once

#include <string>

// "AMD EPYC, 2 cores".
std::string MachineName();
// The load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
std::string LoadAverages();

struct SleepLateness {
    double median_ms = 0;
    double p99_ms = 0;
    double max_ms = 0;
};

// Sleeps `count` times for `ms` milliseconds and says how late each sleep returned.
SleepLateness MeasureSleepLateness(int count, int ms);
