// The viewer on a heavy field: keyframes kept under their memory budget (further apart instead)
// still seek to the exact state, opening can be stopped, and watching never saves a score.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "platform/headless.h"
#include "run/records/replay.h"
#include "run/records/replay_viewer.h"
#include "shell/state.h"
#include "run/state/trace.h"
#include "shell/game.h"
#include "world/high_scores.h"
#include "world/random.h"
#include "tests/temp_dir.h"

namespace {
// The menu's demonstration of stage 5, the heaviest field, recorded by the game as a session.
Replay HeavySession(TempDir& dir) {
    const std::string command = std::string(VANDREL_BINARY) + " --headless --data-dir data --seed 5005 --input " +
                                VANDREL_SOURCE_DIR + "/tests/golden/demo_stage5.keys --frames 4214 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    Replay replay;
    std::string error;
    EXPECT_TRUE(ReadReplayFile(dir.File("data/last_replay.txt"), replay, error)) << error;
    return replay;
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        replay = HeavySession(dir);
        ResetGameGlobals();
        SetSeedOverride(replay.seed);
        SetPlatform(&machine);
        InitGame();
    }
    void TearDown() override {
        SetPlatform(nullptr);
        ResetGameGlobals();
    }
    TempDir dir;
    Replay replay;
    HeadlessPlatform machine;
};
}  // namespace

TEST_F(ViewerTest, KeyframesStayUnderTheirBudgetAndSeeksStayExact) {
    constexpr size_t BUDGET = size_t(512) << 10;
    ReplayViewer viewer(BUDGET);
    std::string error;
    ASSERT_TRUE(viewer.Open(replay, error)) << error;
    EXPECT_FALSE(HighScoreSaving());
    EXPECT_EQ(viewer.desync_pass(), -1);
    EXPECT_LE(viewer.keyframe_bytes(), BUDGET);
    EXPECT_GT(viewer.keyframe_interval(), KEYFRAME_PASSES) << "the heaviest field needs more than the budget";
    EXPECT_EQ(viewer.keyframe_interval() % KEYFRAME_PASSES, 0);
    // Both ways through the replay, each seek landing on the state its check recorded.
    ASSERT_GT(replay.checks.size(), 40u);
    for (size_t k : {size_t(40), size_t(3), size_t(55), size_t(20), size_t(0), size_t(68)}) {
        if (k >= replay.checks.size()) continue;
        viewer.Seek(replay.checks[k].pass + 1);
        EXPECT_EQ(StateDigest(), replay.checks[k].digest) << "pass " << replay.checks[k].pass;
    }
    viewer.Close();
    EXPECT_TRUE(HighScoreSaving());
    EXPECT_EQ(&Plat(), &machine);
}

TEST_F(ViewerTest, OpeningStopsWhenAskedAndGivesTheGameBack) {
    ReplayViewer viewer;
    std::string error;
    int asked = 0;
    double last = -1;
    EXPECT_FALSE(viewer.Open(replay, error, [&](double done) {
        last = done;
        return ++asked < 3;
    }));
    EXPECT_TRUE(viewer.cancelled());
    EXPECT_EQ(asked, 3);
    EXPECT_GT(last, 0);
    EXPECT_LT(last, 1);
    EXPECT_EQ(error, "opening the replay was stopped");
    viewer.Close();
    EXPECT_EQ(&Plat(), &machine);
    EXPECT_TRUE(HighScoreSaving());
}
