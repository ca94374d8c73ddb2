// The rows of the ten stage timelines, in call order.
#include "enemy/stage_timelines.h"

#include <iterator>

#include "enemy/stage_starts.h"
#include "enemy/waves.h"
#include "fire/patterns.h"

namespace {
// Entries per stage; the tables below must have exactly these sizes.
constexpr int timeline_sizes[STAGE_COUNT] = {6, 22, 42, 23, 24, 13, 29, 35, 39, 16};

// Runs only inside static_asserts, so a bad row fails the build instead of indexing wave_table or
// the fire patterns out of range. N comes from the array reference, so the check sees each table
// whole.
template <int N>
constexpr bool OnlyKnownWavesAndPatterns(const TimelineEntry (&entries)[N]) {
    for (const TimelineEntry& entry : entries) {
        if (entry.wave < 0 || entry.wave >= WAVE_COUNT) return false;
        if (entry.pattern < 0 || entry.pattern >= FIRE_PATTERN_COUNT) return false;
        // A practice start lists the waves of one clock value in a table of this size.
        int same_clock = 0;
        // The count includes the entry itself, so it is at least 1. Each entry repeats the count
        // for its own clock, which is quadratic but happens at compile time.
        for (const TimelineEntry& other : entries) same_clock += other.start == entry.start;
        // Without this check, StageStarts would drop the waves past its limit at a crowded clock.
        // The tables here reach three at most, as at stage_hell's 1200.
        if (same_clock > MAX_WAVES_AT_ONE_CLOCK) return false;
    }
    return true;
}

// {wave, pattern, start}
constexpr TimelineEntry stage_welcome[] = {
    {0, 0, 0},
    {1, 0, 600},
    {2, 0, 1200},
    {0, 8, 1800},
    {3, 2, 2400},
    {4, 8, 3000},
};
// Ties the table to the size that Timeline carries at the end of the file. PlayStage and
// StageStarts loop on that size, not on the array.
static_assert(std::size(stage_welcome) == timeline_sizes[0]);
static_assert(OnlyKnownWavesAndPatterns(stage_welcome));

// Entries at one start run in table order on every frame, so at 1200 wave 0 acts before wave 7.
// The interleaved 1800 and 2100 rows are fine, because StageStarts sorts.
constexpr TimelineEntry stage_practice[] = {
    {5, 0, 0},
    {6, 0, 600},
    {0, 5, 1200},
    {7, 0, 1200},
    {8, 2, 1800},
    {9, 2, 2100},
    {10, 6, 1800},
    {11, 3, 2100},
    {12, 2, 2400},
    {13, 3, 2460},
    {14, 10, 3000},
    {10, 7, 3000},
    {11, 7, 3300},
    {15, 1, 3600},
    {16, 11, 3720},
    {17, 5, 4200},
    {18, 7, 4320},
    {19, 2, 4800},
    {10, 4, 4800},
    {11, 4, 5100},
    {20, 2, 5400},
    {13, 7, 5460},
};
static_assert(std::size(stage_practice) == timeline_sizes[1]);
static_assert(OnlyKnownWavesAndPatterns(stage_practice));

// One wave may appear under several starts, as wave 25 does at 1500, 2160 and 2760. Each entry has
// its own clock, the frame minus its start, and that clock is negative before the start.
constexpr TimelineEntry stage_quantity[] = {
    {8, 10, 0},
    {9, 10, 300},
    {10, 7, 0},
    {11, 7, 300},
    {21, 22, 600},
    {22, 20, 600},
    {23, 31, 1020},
    {24, 20, 1200},
    {23, 12, 1260},
    {25, 28, 1500},
    {8, 14, 1800},
    {9, 14, 2100},
    {10, 12, 1800},
    {11, 12, 2100},
    {25, 13, 2160},
    {5, 13, 2400},
    {26, 23, 2460},
    {25, 23, 2760},
    {27, 21, 3000},
    {25, 13, 3060},
    {28, 24, 3180},
    {25, 25, 3420},
    {13, 12, 3660},
    {5, 14, 3600},
    {10, 7, 3600},
    {11, 32, 3900},
    {29, 2, 4200},
    {25, 25, 4260},
    {25, 25, 4560},
    {28, 24, 4560},
    {30, 21, 4800},
    {25, 25, 4920},
    {28, 24, 5160},
    {31, 0, 5400},
    {5, 31, 5400},
    {16, 12, 5400},
    {32, 10, 6000},
    {33, 31, 6060},
    {33, 12, 6360},
    {34, 10, 6600},
    {25, 31, 6660},
    {28, 12, 6960},
};
static_assert(std::size(stage_quantity) == timeline_sizes[2]);
static_assert(OnlyKnownWavesAndPatterns(stage_quantity));

// Clock 0 here holds only wave 5. Pairs such as waves 8 and 10 at 3000, or waves 9 and 11 at 3300,
// share a practice start.
constexpr TimelineEntry stage_round[] = {
    {5, 33, 0},
    {23, 24, 180},
    {23, 24, 420},
    {15, 33, 600},
    {23, 28, 900},
    {4, 36, 1200},
    {1, 25, 1200},
    {35, 36, 1800},
    {23, 12, 1980},
    {5, 41, 2400},
    {6, 24, 2400},
    {28, 31, 2700},
    {8, 35, 3000},
    {9, 39, 3300},
    {10, 42, 3000},
    {11, 43, 3300},
    {34, 40, 3600},
    {4, 44, 3600},
    {14, 43, 4200},
    {10, 13, 4200},
    {11, 24, 4500},
    {35, 44, 4800},
    {25, 12, 5040},
};
static_assert(std::size(stage_round) == timeline_sizes[3]);
static_assert(OnlyKnownWavesAndPatterns(stage_round));

// The row at 660 is listed before the one at 600. Call order within a frame follows the table,
// while the practice starts come out sorted by clock.
constexpr TimelineEntry stage_zigzag[] = {
    {5, 45, 0},
    {13, 45, 0},
    {25, 13, 180},
    {28, 13, 240},
    {3, 46, 660},
    {8, 14, 600},
    {10, 8, 660},
    {9, 14, 900},
    {11, 31, 960},
    {7, 45, 1200},
    {4, 48, 1200},
    {23, 25, 1500},
    {14, 46, 1800},
    {16, 25, 1920},
    {33, 25, 2280},
    {32, 46, 2400},
    {36, 46, 2400},
    {35, 53, 3000},
    {5, 12, 3000},
    {5, 53, 3600},
    {31, 49, 3600},
    {25, 24, 3900},
    {0, 55, 4200},
    {35, 44, 4200},
};
static_assert(std::size(stage_zigzag) == timeline_sizes[4]);
static_assert(OnlyKnownWavesAndPatterns(stage_zigzag));

// There are only thirteen entries, but three waves start at 1200, and pairs start at 0, 600, 2400
// and 3600.
constexpr TimelineEntry stage_hell[] = {
    {34, 13, 0},
    {5, 41, 0},
    {35, 11, 600},
    {37, 11, 600},
    {32, 46, 1200},
    {36, 46, 1200},
    {0, 32, 1200},
    {27, 29, 1800},
    {14, 28, 2400},
    {31, 23, 2400},
    {30, 27, 3000},
    {35, 44, 3600},
    {35, 55, 3600},
};
static_assert(std::size(stage_hell) == timeline_sizes[5]);
static_assert(OnlyKnownWavesAndPatterns(stage_hell));

// Start 5400 gathers waves 35, 8 and 5, in that order, even though the 5700 entry sits between
// them.
constexpr TimelineEntry stage_tall[] = {
    {32, 72, 0},
    {0, 68, 0},
    {26, 56, 600},
    {28, 69, 660},
    {26, 56, 840},
    {28, 69, 900},
    {5, 76, 1200},
    {23, 79, 1380},
    {25, 69, 1440},
    {6, 70, 1800},
    {0, 74, 1860},
    {5, 31, 2400},
    {11, 70, 2460},
    {10, 70, 2700},
    {0, 71, 3000},
    {3, 68, 3000},
    {1, 75, 3600},
    {13, 56, 3600},
    {25, 40, 3780},
    {35, 79, 4200},
    {33, 75, 4320},
    {33, 75, 4500},
    {7, 79, 4800},
    {0, 67, 4800},
    {25, 70, 4980},
    {35, 13, 5400},
    {8, 14, 5400},
    {9, 14, 5700},
    {5, 0, 5400},
};
static_assert(std::size(stage_tall) == timeline_sizes[6]);
static_assert(OnlyKnownWavesAndPatterns(stage_tall));

// At 5400, wave 5 runs twice, with patterns 80 and 4, so the practice start at 5400 lists wave 5
// twice.
constexpr TimelineEntry stage_fastnslow[] = {
    {0, 58, 0},
    {6, 64, 0},
    {4, 59, 600},
    {25, 12, 780},
    {11, 61, 1200},
    {10, 70, 1200},
    {28, 24, 1320},
    {25, 24, 1320},
    {11, 70, 1440},
    {10, 62, 1440},
    {14, 63, 1800},
    {28, 62, 1920},
    {25, 62, 2160},
    {3, 58, 2400},
    {0, 24, 2400},
    {25, 25, 2640},
    {35, 59, 3000},
    {17, 65, 3600},
    {32, 72, 3600},
    {34, 0, 3600},
    {0, 57, 4200},
    {34, 72, 4200},
    {5, 73, 4800},
    {28, 60, 4920},
    {33, 80, 5040},
    {28, 23, 5100},
    {5, 80, 5400},
    {5, 4, 5400},
    {4, 66, 6000},
    {28, 25, 6060},
    {23, 75, 6180},
    {35, 59, 6600},
    {23, 13, 6600},
    {25, 25, 6720},
    {23, 13, 6840},
};
static_assert(std::size(stage_fastnslow) == timeline_sizes[7]);
static_assert(OnlyKnownWavesAndPatterns(stage_fastnslow));

// The rows from 7800 to 8220 are 60 frames apart, so each gets its own practice start.
constexpr TimelineEntry stage_marathon[] = {
    {8, 0, 0},
    {9, 0, 60},
    {3, 5, 600},
    {23, 26, 720},
    {6, 40, 1200},
    {23, 28, 1320},
    {28, 12, 1800},
    {23, 9, 1920},
    {25, 12, 2040},
    {33, 9, 2160},
    {32, 47, 2400},
    {34, 46, 2400},
    {36, 14, 3000},
    {4, 69, 3000},
    {4, 31, 3600},
    {0, 20, 4200},
    {14, 10, 4200},
    {2, 27, 4800},
    {1, 27, 4800},
    {25, 25, 4920},
    {33, 25, 5040},
    {0, 78, 5400},
    {13, 44, 5400},
    {28, 13, 5580},
    {32, 12, 6000},
    {5, 43, 6660},
    {4, 55, 6600},
    {32, 13, 7200},
    {34, 14, 7200},
    {0, 2, 7260},
    {33, 31, 7800},
    {28, 31, 7860},
    {25, 31, 7920},
    {23, 31, 7980},
    {23, 31, 8040},
    {25, 31, 8100},
    {28, 31, 8160},
    {33, 31, 8220},
    {35, 28, 8400},
};
static_assert(std::size(stage_marathon) == timeline_sizes[8]);
static_assert(OnlyKnownWavesAndPatterns(stage_marathon));

// Start 1200 holds three waves (32, 37 and 25), and every other start except 1440 holds two.
constexpr TimelineEntry stage_impossible[] = {
    {35, 0, 0},
    {36, 0, 0},
    {35, 28, 600},
    {37, 44, 600},
    {32, 79, 1200},
    {37, 13, 1200},
    {25, 70, 1200},
    {25, 70, 1440},
    {35, 7, 1800},
    {32, 56, 1800},
    {35, 59, 2400},
    {36, 58, 2400},
    {32, 43, 3000},
    {37, 55, 3000},
    {32, 12, 3600},
    {34, 12, 3600},
};
static_assert(std::size(stage_impossible) == timeline_sizes[9]);
static_assert(OnlyKnownWavesAndPatterns(stage_impossible));

}  // namespace

// Indexed by stage number, in the order of timeline_sizes. The pointers are to namespace-scope
// constexpr arrays with static storage, so they stay valid for the whole run.
const Timeline stage_timelines[STAGE_COUNT] = {
    {stage_welcome, timeline_sizes[0]},
    {stage_practice, timeline_sizes[1]},
    {stage_quantity, timeline_sizes[2]},
    {stage_round, timeline_sizes[3]},
    {stage_zigzag, timeline_sizes[4]},
    {stage_hell, timeline_sizes[5]},
    {stage_tall, timeline_sizes[6]},
    {stage_fastnslow, timeline_sizes[7]},
    {stage_marathon, timeline_sizes[8]},
    {stage_impossible, timeline_sizes[9]},
};
