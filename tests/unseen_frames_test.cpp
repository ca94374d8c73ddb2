// Frames nobody sees: a run that records no picture leaves the draw calls out, and its trace, its
// random draws and the grid's scroll stay those of a run that draws everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "shell/game.h"
#include "world/high_scores.h"
#include "run/records/key_script.h"
#include "shell/state.h"
#include "world/random.h"
#include "run/state/trace.h"
#include "tests/temp_dir.h"
#include "view/particles.h"
#include "view/scene.h"

namespace {
constexpr int TRACE_FIELDS = 18;
constexpr int DRAW_COUNT_FIELD = 16;

struct Outcome {
    std::vector<std::string> trace;
    int64_t draw_calls = 0;
    size_t most_particles = 0;
    int grid_scroll = 0;
};

// Plays the script headless from a fresh game, drawing or not.
Outcome Play(const std::string& keys, int64_t passes, bool drawing) {
    TempDir dir;
    KeyScript script;
    std::string error;
    EXPECT_TRUE(ParseKeyScript(keys, script, error)) << error;
    ResetGameGlobals();
    SetHighScoreSaving(false);
    SetSeedOverride(4242);
    HeadlessPlatform platform;
    platform.SetRecording(drawing);
    SetPlatform(&platform);
    platform.SetPassCallback([&](int64_t pass) {
        platform.ReleaseAllKeys();
        KeySet held = script.KeysAt(pass);
        for (int i = 0; i < SCRIPT_KEY_COUNT; ++i) {
            if (held & (1u << i)) platform.SetKey(script_key_codes[i], true);
        }
        return pass < passes;
    });
    Outcome run;
    // The draw count runs on over the whole process; the trace's is counted from the run's start.
    const uint64_t draws_before = RandDrawCount();
    SetPassHook([&](int64_t pass) {
        std::istringstream fields(TraceLine(pass));
        std::string line;
        for (int i = 0; i < TRACE_FIELDS; ++i) {
            std::string field;
            fields >> field;
            if (i == DRAW_COUNT_FIELD) field = std::to_string(std::stoull(field) - draws_before);
            line += field + ' ';
        }
        run.trace.push_back(line);
        run.draw_calls += static_cast<int64_t>(platform.frame_calls().size());
        run.most_particles = std::max(run.most_particles, particle_list.Size());
    });
    GameMain();
    run.grid_scroll = grid_scroll;
    SetPassHook(nullptr);
    SetPlatform(nullptr);
    ResetGameGlobals();
    return run;
}
}  // namespace

TEST(UnseenFrames, LeaveOutTheDrawingButNotItsEffectsOnTheGame) {
    // The menu demo, then stage 0 firing all the time: kills burst into colourful particles,
    // whose colours are drawn from the random stream.
    const char* keys = "0\n300 Z\n301\n302 Z\n";
    const int64_t passes = 3000;
    Outcome drawn = Play(keys, passes, true);
    Outcome unseen = Play(keys, passes, false);
    ASSERT_EQ(drawn.trace.size(), static_cast<size_t>(passes));
    EXPECT_GT(drawn.most_particles, 10u);
    EXPECT_GT(drawn.draw_calls, passes * 20);
    for (size_t i = 0; i < drawn.trace.size(); ++i) ASSERT_EQ(unseen.trace[i], drawn.trace[i]) << "pass " << i;
    EXPECT_EQ(unseen.grid_scroll, drawn.grid_scroll);
}
