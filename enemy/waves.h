// The wave catalogue: formations of enemies placed on a wave's own clock.
#pragma once

constexpr int WAVE_COUNT = 38;   // waves 0 ... 37
constexpr int WAVE_SLOTS = 50;   // 38 ... 49 do nothing

// t is the wave's clock: the stage frame minus the timeline entry's start.
using Wave = void (*)(int pattern, int t);

extern const Wave wave_table[WAVE_SLOTS];
