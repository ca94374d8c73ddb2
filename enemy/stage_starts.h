// Where a practice run may start in a stage: its start and the first clock value of every wave its
// timeline calls, one place per clock value, with the waves that begin there.
#pragma once

#include <vector>

#include "world/stage_table.h"

// The most waves one clock value of a timeline may start (the timelines start three at most);
// enemy/stage_timelines.cpp checks every table against it.
constexpr int MAX_WAVES_AT_ONE_CLOCK = 6;

struct StageStart {
    int clock;  // the stage frame at which these waves' clocks are 0
    int wave_count;
    int waves[MAX_WAVES_AT_ONE_CLOCK];  // in the timeline's call order
};

// The stage's starts in order of clock value; the first is clock 0, the stage's own start.
std::vector<StageStart> StageStarts(int stage);

// The start of the stage at that clock value, or null when no wave of its timeline starts there.
const StageStart* FindStageStart(const std::vector<StageStart>& starts, int clock);

// The index of the start whose section holds the stage frame: the last start at or before it.
int StartIndexAt(const std::vector<StageStart>& starts, int stage_frame);
