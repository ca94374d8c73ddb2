// The ten stage timelines: which wave runs with which fire pattern from which stage frame.
#pragma once

#include "world/stage_table.h"

struct TimelineEntry {
    int wave;
    int pattern;
    int start;  // the stage frame at which the wave's clock is 0
};

struct Timeline {
    const TimelineEntry* entries;  // in call order
    int size;
};

extern const Timeline stage_timelines[STAGE_COUNT];
