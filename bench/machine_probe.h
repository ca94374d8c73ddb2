// What the machine itself contributes to the figures: its processor, its load, and how late its
// sleeps wake up when nothing of the game is involved.
#pragma once

#include <cstdint>
#include <string>

// "AMD EPYC, 2 cores".
std::string MachineName();
// The load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
std::string LoadAverages();

struct SleepLateness {
    double median_ms = 0;  // of each frame's latest wake-up
    double p99_ms = 0;
    double max_ms = 0;
    int64_t frames_over_1ms = 0;
};

// Sleeps as the frame wait does, without the game: per frame one sleep of 14 ms and then eight
// polls of a quarter millisecond; says how late each frame's latest wake-up was.
SleepLateness MeasureSleepLateness(int frames);
