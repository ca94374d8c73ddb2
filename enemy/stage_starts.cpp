// The practice starts of each stage, from its timeline.
#include "enemy/stage_starts.h"

#include <algorithm>

#include "enemy/stage_timelines.h"

// Clock 0 is seeded first, so the stage's own start exists even when no entry starts at 0, and an
// entry that starts at 0 joins it. Entries that share a start fold into one place:
// stage_practice's 1800 rows give one start with waves 8 then 10.
std::vector<StageStart> StageStarts(int stage) {
    std::vector<StageStart> starts;
    starts.push_back(StageStart{0, 0, {}});
    const Timeline& timeline = stage_timelines[stage];
    for (int i = 0; i < timeline.size; ++i) {
        const TimelineEntry& entry = timeline.entries[i];
        auto at = std::find_if(starts.begin(), starts.end(), [&](const StageStart& s) { return s.clock == entry.start; });
        if (at == starts.end()) {
            starts.push_back(StageStart{entry.start, 0, {}});
            at = starts.end() - 1;
        }
        // The timelines' static_asserts keep this in bounds.
        if (at->wave_count < MAX_WAVES_AT_ONE_CLOCK) at->waves[at->wave_count++] = entry.wave;
    }
    // The timelines are not ordered by start (stage_quantity lists 3660 before 3600), so
    // StartIndexAt needs this sort.
    std::stable_sort(starts.begin(), starts.end(), [](const StageStart& a, const StageStart& b) { return a.clock < b.clock; });
    return starts;
}

const StageStart* FindStageStart(const std::vector<StageStart>& starts, int clock) {
    for (const StageStart& start : starts) {
        if (start.clock == clock) return &start;
    }
    return nullptr;
}

// Relies on the ascending order from StageStarts. In stage_welcome (starts 0, 600, 1200 and so
// on), frame 1000 gives index 1.
int StartIndexAt(const std::vector<StageStart>& starts, int stage_frame) {
    int index = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        if (starts[i].clock <= stage_frame) index = static_cast<int>(i);
    }
    return index;
}
