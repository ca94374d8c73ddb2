// The stage scripts: one generic script that plays a stage's timeline, and the table of scripts.
#include "enemy/stage_scripts.h"

#include "enemy/stage_timelines.h"
#include "enemy/waves.h"
#include "world/game_state.h"

namespace {
// Every entry is called on every frame; its wave decides from its own clock whether to act.
template <int STAGE>
void PlayStage() {
    const int frame = stage_frame;
    const Timeline& timeline = stage_timelines[STAGE];
    for (int i = 0; i < timeline.size; ++i) {
        const TimelineEntry& entry = timeline.entries[i];
        wave_table[entry.wave](entry.pattern, frame - entry.start);
    }
}

void NoScript() {}
}  // namespace

const StageScript stage_scripts[MENU_ENTRIES] = {
    PlayStage<0>, PlayStage<1>, PlayStage<2>, PlayStage<3>, PlayStage<4>,
    PlayStage<5>, PlayStage<6>, PlayStage<7>, PlayStage<8>, PlayStage<9>,
    NoScript,  // "QUIT"
};
static_assert(STAGE_COUNT == 10 && MENU_ENTRIES == STAGE_COUNT + 1, "ten scripts and the empty QUIT entry");
