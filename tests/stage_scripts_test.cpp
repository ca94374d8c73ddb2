// The stage scripts: every timeline against the stage tables, run frame by frame on an empty field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemy/enemy.h"
#include "enemy/stage_scripts.h"
#include "world/stage_table.h"
#include "enemy/stage_timelines.h"
#include "enemy/waves.h"
#include "player/player.h"
#include "shell/game.h"
#include "world/random.h"
#include "tests/wave_probe.h"

using namespace wave_test;

namespace {

// One timeline entry and, from the waves' own tables, the frames on which it creates enemies.
struct ExpectedEntry {
    // Index into wave_table; the wave function is called with the pattern and the frame relative
    // to start.
    int wave;
    // Passed to the wave, and carried by every enemy that wave creates, as the second test checks.
    int pattern;
    // The wave receives frame - start, which is negative on frames before the entry begins.
    int start;
    // The first stage frame on which the wave, called alone, creates anything. In each row here it
    // is start + 60, so a wave waits 60 frames after its start.
    int first_frame;
    // The last frame that creates enemies. It equals first_frame when the whole group appears on
    // one frame, as in {10, 6, 1800, 1860, 1860, 2}.
    int last_frame;
    // The total over every frame of the stage; frames that create several enemies add them all.
    int enemies;
};

// One stage as the tests expect it. entries is in timeline order, which is also the order in which
// the script must create enemies.
struct ExpectedStage {
    std::string name;
    // The number of frames each test runs. Enemies created on frame length or later would not be
    // counted, so every last_frame lies below it: WELCOME's final row ends at 3300 of 3600.
    int length;
    // The sum of the entries' enemies. For WELCOME, 6 + 6 + 12 + 6 + 12 + 8 = 50.
    int enemies;
    std::vector<ExpectedEntry> entries;
};

// One row per stage, in stage index order; the first test requires exactly STAGE_COUNT rows. Rows
// keep timeline order rather than start order. In PRACTICE, for example, the entry starting at
// 1800 follows the one starting at 2100, and the first and third tests compare entries index by
// index.
const std::vector<ExpectedStage> expected_stages = {
    {"WELCOME", 3600, 50,
     {
         {0, 0, 0, 60, 420, 6},
         {1, 0, 600, 660, 1020, 6},
         {2, 0, 1200, 1260, 1650, 12},
         {0, 8, 1800, 1860, 2220, 6},
         {3, 2, 2400, 2460, 2800, 12},
         {4, 8, 3000, 3060, 3300, 8},
     }},
    {"PRACTICE", 6000, 237,
     {
         {5, 0, 0, 60, 420, 10},
         {6, 0, 600, 660, 1070, 20},
         {0, 5, 1200, 1260, 1620, 6},
         {7, 0, 1200, 1260, 1720, 24},
         {8, 2, 1800, 1860, 2080, 12},
         {9, 2, 2100, 2160, 2380, 12},
         {10, 6, 1800, 1860, 1860, 2},
         {11, 3, 2100, 2160, 2160, 2},
         {12, 2, 2400, 2460, 2640, 12},
         {13, 3, 2460, 2520, 2700, 8},
         {14, 10, 3000, 3060, 3520, 24},
         {10, 7, 3000, 3060, 3060, 2},
         {11, 7, 3300, 3360, 3360, 2},
         {15, 1, 3600, 3660, 3990, 24},
         {16, 11, 3720, 3780, 3960, 5},
         {17, 5, 4200, 4260, 4680, 8},
         {18, 7, 4320, 4380, 4560, 4},
         {19, 2, 4800, 4860, 5280, 16},
         {10, 4, 4800, 4860, 4860, 2},
         {11, 4, 5100, 5160, 5160, 2},
         {20, 2, 5400, 5460, 5880, 32},
         {13, 7, 5460, 5520, 5700, 8},
     }},
    {"QUANTITY", 7200, 515,
     {
         {8, 10, 0, 60, 280, 12},
         {9, 10, 300, 360, 580, 12},
         {10, 7, 0, 60, 60, 2},
         {11, 7, 300, 360, 360, 2},
         {21, 22, 600, 660, 1080, 8},
         {22, 20, 600, 660, 1090, 20},
         {23, 31, 1020, 1080, 1080, 2},
         {24, 20, 1200, 1260, 1575, 40},
         {23, 12, 1260, 1320, 1320, 2},
         {25, 28, 1500, 1560, 1560, 2},
         {8, 14, 1800, 1860, 2080, 12},
         {9, 14, 2100, 2160, 2380, 12},
         {10, 12, 1800, 1860, 1860, 2},
         {11, 12, 2100, 2160, 2160, 2},
         {25, 13, 2160, 2220, 2220, 2},
         {5, 13, 2400, 2460, 2820, 10},
         {26, 23, 2460, 2520, 2520, 4},
         {25, 23, 2760, 2820, 2820, 2},
         {27, 21, 3000, 3060, 3360, 70},
         {25, 13, 3060, 3120, 3120, 2},
         {28, 24, 3180, 3240, 3240, 2},
         {25, 25, 3420, 3480, 3480, 2},
         {13, 12, 3660, 3720, 3900, 8},
         {5, 14, 3600, 3660, 4020, 10},
         {10, 7, 3600, 3660, 3660, 2},
         {11, 32, 3900, 3960, 3960, 2},
         {29, 2, 4200, 4260, 4610, 36},
         {25, 25, 4260, 4320, 4320, 2},
         {25, 25, 4560, 4620, 4620, 2},
         {28, 24, 4560, 4620, 4620, 2},
         {30, 21, 4800, 4860, 5262, 70},
         {25, 25, 4920, 4980, 4980, 2},
         {28, 24, 5160, 5220, 5220, 2},
         {31, 0, 5400, 5460, 5820, 70},
         {5, 31, 5400, 5460, 5820, 10},
         {16, 12, 5400, 5460, 5640, 5},
         {32, 10, 6000, 6060, 6495, 30},
         {33, 31, 6060, 6120, 6120, 2},
         {33, 12, 6360, 6420, 6420, 2},
         {34, 10, 6600, 6660, 7095, 30},
         {25, 31, 6660, 6720, 6720, 2},
         {28, 12, 6960, 7020, 7020, 2},
     }},
    {"ROUND", 5400, 244,
     {
         {5, 33, 0, 60, 420, 10},
         {23, 24, 180, 240, 240, 2},
         {23, 24, 420, 480, 480, 2},
         {15, 33, 600, 660, 990, 24},
         {23, 28, 900, 960, 960, 2},
         {4, 36, 1200, 1260, 1500, 8},
         {1, 25, 1200, 1260, 1620, 6},
         {35, 36, 1800, 1860, 2295, 30},
         {23, 12, 1980, 2040, 2040, 2},
         {5, 41, 2400, 2460, 2820, 10},
         {6, 24, 2400, 2460, 2870, 20},
         {28, 31, 2700, 2760, 2760, 2},
         {8, 35, 3000, 3060, 3280, 12},
         {9, 39, 3300, 3360, 3580, 12},
         {10, 42, 3000, 3060, 3060, 2},
         {11, 43, 3300, 3360, 3360, 2},
         {34, 40, 3600, 3660, 4095, 30},
         {4, 44, 3600, 3660, 3900, 8},
         {14, 43, 4200, 4260, 4720, 24},
         {10, 13, 4200, 4260, 4260, 2},
         {11, 24, 4500, 4560, 4560, 2},
         {35, 44, 4800, 4860, 5295, 30},
         {25, 12, 5040, 5100, 5100, 2},
     }},
    {"ZIGZAG", 4800, 345,
     {
         {5, 45, 0, 60, 420, 10},
         {13, 45, 0, 60, 240, 8},
         {25, 13, 180, 240, 240, 2},
         {28, 13, 240, 300, 300, 2},
         {3, 46, 660, 720, 1060, 12},
         {8, 14, 600, 660, 880, 12},
         {10, 8, 660, 720, 720, 2},
         {9, 14, 900, 960, 1180, 12},
         {11, 31, 960, 1020, 1020, 2},
         {7, 45, 1200, 1260, 1720, 24},
         {4, 48, 1200, 1260, 1500, 8},
         {23, 25, 1500, 1560, 1560, 2},
         {14, 46, 1800, 1860, 2320, 24},
         {16, 25, 1920, 1980, 2160, 5},
         {33, 25, 2280, 2340, 2340, 2},
         {32, 46, 2400, 2460, 2895, 30},
         {36, 46, 2400, 2460, 2895, 30},
         {35, 53, 3000, 3060, 3495, 30},
         {5, 12, 3000, 3060, 3420, 10},
         {5, 53, 3600, 3660, 4020, 10},
         {31, 49, 3600, 3660, 4020, 70},
         {25, 24, 3900, 3960, 3960, 2},
         {0, 55, 4200, 4260, 4620, 6},
         {35, 44, 4200, 4260, 4695, 30},
     }},
    {"HELL", 4200, 460,
     {
         {34, 13, 0, 60, 495, 30},
         {5, 41, 0, 60, 420, 10},
         {35, 11, 600, 660, 1095, 30},
         {37, 11, 600, 660, 1095, 30},
         {32, 46, 1200, 1260, 1695, 30},
         {36, 46, 1200, 1260, 1695, 30},
         {0, 32, 1200, 1260, 1620, 6},
         {27, 29, 1800, 1860, 2160, 70},
         {14, 28, 2400, 2460, 2920, 24},
         {31, 23, 2400, 2460, 2820, 70},
         {30, 27, 3000, 3060, 3462, 70},
         {35, 44, 3600, 3660, 4095, 30},
         {35, 55, 3600, 3660, 4095, 30},
     }},
    {"TALL", 6000, 266,
     {
         {32, 72, 0, 60, 495, 30},
         {0, 68, 0, 60, 420, 6},
         {26, 56, 600, 660, 660, 4},
         {28, 69, 660, 720, 720, 2},
         {26, 56, 840, 900, 900, 4},
         {28, 69, 900, 960, 960, 2},
         {5, 76, 1200, 1260, 1620, 10},
         {23, 79, 1380, 1440, 1440, 2},
         {25, 69, 1440, 1500, 1500, 2},
         {6, 70, 1800, 1860, 2270, 20},
         {0, 74, 1860, 1920, 2280, 6},
         {5, 31, 2400, 2460, 2820, 10},
         {11, 70, 2460, 2520, 2520, 2},
         {10, 70, 2700, 2760, 2760, 2},
         {0, 71, 3000, 3060, 3420, 6},
         {3, 68, 3000, 3060, 3400, 12},
         {1, 75, 3600, 3660, 4020, 6},
         {13, 56, 3600, 3660, 3840, 8},
         {25, 40, 3780, 3840, 3840, 2},
         {35, 79, 4200, 4260, 4695, 30},
         {33, 75, 4320, 4380, 4380, 2},
         {33, 75, 4500, 4560, 4560, 2},
         {7, 79, 4800, 4860, 5320, 24},
         {0, 67, 4800, 4860, 5220, 6},
         {25, 70, 4980, 5040, 5040, 2},
         {35, 13, 5400, 5460, 5895, 30},
         {8, 14, 5400, 5460, 5680, 12},
         {9, 14, 5700, 5760, 5980, 12},
         {5, 0, 5400, 5460, 5820, 10},
     }},
    {"FASTnSLOW", 7200, 314,
     {
         {0, 58, 0, 60, 420, 6},
         {6, 64, 0, 60, 470, 20},
         {4, 59, 600, 660, 900, 8},
         {25, 12, 780, 840, 840, 2},
         {11, 61, 1200, 1260, 1260, 2},
         {10, 70, 1200, 1260, 1260, 2},
         {28, 24, 1320, 1380, 1380, 2},
         {25, 24, 1320, 1380, 1380, 2},
         {11, 70, 1440, 1500, 1500, 2},
         {10, 62, 1440, 1500, 1500, 2},
         {14, 63, 1800, 1860, 2320, 24},
         {28, 62, 1920, 1980, 1980, 2},
         {25, 62, 2160, 2220, 2220, 2},
         {3, 58, 2400, 2460, 2800, 12},
         {0, 24, 2400, 2460, 2820, 6},
         {25, 25, 2640, 2700, 2700, 2},
         {35, 59, 3000, 3060, 3495, 30},
         {17, 65, 3600, 3660, 4080, 8},
         {32, 72, 3600, 3660, 4095, 30},
         {34, 0, 3600, 3660, 4095, 30},
         {0, 57, 4200, 4260, 4620, 6},
         {34, 72, 4200, 4260, 4695, 30},
         {5, 73, 4800, 4860, 5220, 10},
         {28, 60, 4920, 4980, 4980, 2},
         {33, 80, 5040, 5100, 5100, 2},
         {28, 23, 5100, 5160, 5160, 2},
         {5, 80, 5400, 5460, 5820, 10},
         {5, 4, 5400, 5460, 5820, 10},
         {4, 66, 6000, 6060, 6300, 8},
         {28, 25, 6060, 6120, 6120, 2},
         {23, 75, 6180, 6240, 6240, 2},
         {35, 59, 6600, 6660, 7095, 30},
         {23, 13, 6600, 6660, 6660, 2},
         {25, 25, 6720, 6780, 6780, 2},
         {23, 13, 6840, 6900, 6900, 2},
     }},
    {"MARATHON", 9000, 402,
     {
         {8, 0, 0, 60, 280, 12},
         {9, 0, 60, 120, 340, 12},
         {3, 5, 600, 660, 1000, 12},
         {23, 26, 720, 780, 780, 2},
         {6, 40, 1200, 1260, 1670, 20},
         {23, 28, 1320, 1380, 1380, 2},
         {28, 12, 1800, 1860, 1860, 2},
         {23, 9, 1920, 1980, 1980, 2},
         {25, 12, 2040, 2100, 2100, 2},
         {33, 9, 2160, 2220, 2220, 2},
         {32, 47, 2400, 2460, 2895, 30},
         {34, 46, 2400, 2460, 2895, 30},
         {36, 14, 3000, 3060, 3495, 30},
         {4, 69, 3000, 3060, 3300, 8},
         {4, 31, 3600, 3660, 3900, 8},
         {0, 20, 4200, 4260, 4620, 6},
         {14, 10, 4200, 4260, 4720, 24},
         {2, 27, 4800, 4860, 5250, 12},
         {1, 27, 4800, 4860, 5220, 6},
         {25, 25, 4920, 4980, 4980, 2},
         {33, 25, 5040, 5100, 5100, 2},
         {0, 78, 5400, 5460, 5820, 6},
         {13, 44, 5400, 5460, 5640, 8},
         {28, 13, 5580, 5640, 5640, 2},
         {32, 12, 6000, 6060, 6495, 30},
         {5, 43, 6660, 6720, 7080, 10},
         {4, 55, 6600, 6660, 6900, 8},
         {32, 13, 7200, 7260, 7695, 30},
         {34, 14, 7200, 7260, 7695, 30},
         {0, 2, 7260, 7320, 7680, 6},
         {33, 31, 7800, 7860, 7860, 2},
         {28, 31, 7860, 7920, 7920, 2},
         {25, 31, 7920, 7980, 7980, 2},
         {23, 31, 7980, 8040, 8040, 2},
         {23, 31, 8040, 8100, 8100, 2},
         {25, 31, 8100, 8160, 8160, 2},
         {28, 31, 8160, 8220, 8220, 2},
         {33, 31, 8220, 8280, 8280, 2},
         {35, 28, 8400, 8460, 8895, 30},
     }},
    {"IMPOSSIBLE", 4200, 424,
     {
         {35, 0, 0, 60, 495, 30},
         {36, 0, 0, 60, 495, 30},
         {35, 28, 600, 660, 1095, 30},
         {37, 44, 600, 660, 1095, 30},
         {32, 79, 1200, 1260, 1695, 30},
         {37, 13, 1200, 1260, 1695, 30},
         {25, 70, 1200, 1260, 1260, 2},
         {25, 70, 1440, 1500, 1500, 2},
         {35, 7, 1800, 1860, 2295, 30},
         {32, 56, 1800, 1860, 2295, 30},
         {35, 59, 2400, 2460, 2895, 30},
         {36, 58, 2400, 2460, 2895, 30},
         {32, 43, 3000, 3060, 3495, 30},
         {37, 55, 3000, 3060, 3495, 30},
         {32, 12, 3600, 3660, 4095, 30},
         {34, 12, 3600, 3660, 4095, 30},
     }},
};

class StageScriptsTest : public ::testing::Test {
protected:
    // Each test starts with an empty field, a fixed random seed and the ship at (200, 500).
    void SetUp() override {
        ClearEnemiesAndParticles();
        InitRandom(4242);
        player_x = 200;
        player_y = 500;
    }
    void TearDown() override {
        ClearEnemiesAndParticles();
        // Tests set stage_frame directly, so it goes back to 0 and does not carry into later
        // tests.
        stage_frame = 0;
    }
};

// Keeps the enemies' order, so two lists compare equal only if the patterns were created in the
// same sequence.
std::vector<int> PatternsOf(const std::vector<const ENEMY_BODY*>& enemies) {
    std::vector<int> patterns;
    for (const ENEMY_BODY* e : enemies) patterns.push_back(e->pattern);
    return patterns;
}

// Checks only wave, pattern and start here. The frames and counts are checked by running the waves
// in the next test. Entry numbers in messages count from 1.
TEST_F(StageScriptsTest, TimelinesAreTheStageTables) {
    ASSERT_EQ(static_cast<int>(expected_stages.size()), STAGE_COUNT);
    for (int s = 0; s < STAGE_COUNT; ++s) {
        const ExpectedStage& stage = expected_stages[s];
        EXPECT_EQ(stage.name, stage_names[s]);
        EXPECT_EQ(stage.length, stage_length[s]);
        const Timeline& timeline = stage_timelines[s];
        ASSERT_EQ(timeline.size, static_cast<int>(stage.entries.size())) << stage.name;
        for (int i = 0; i < timeline.size; ++i) {
            const TimelineEntry& entry = timeline.entries[i];
            const ExpectedEntry& want = stage.entries[i];
            EXPECT_EQ(entry.wave, want.wave) << stage.name << " entry " << i + 1;
            EXPECT_EQ(entry.pattern, want.pattern) << stage.name << " entry " << i + 1;
            EXPECT_EQ(entry.start, want.start) << stage.name << " entry " << i + 1;
        }
    }
}

// Each entry's wave on its own, over the whole stage: how many enemies, and on which frames.
TEST_F(StageScriptsTest, EveryEntryCreatesItsEnemiesWithinTheStage) {
    for (int s = 0; s < STAGE_COUNT; ++s) {
        const ExpectedStage& stage = expected_stages[s];
        int stage_total = 0;
        for (const ExpectedEntry& entry : stage.entries) {
            int enemies = 0;
            int first = -1;
            int last = -1;
            // Every stage frame, including those before the entry's start. Frames before the start
            // must create nothing, or first_frame would come out too early.
            for (int frame = 0; frame < stage_length[s]; ++frame) {
                // The wave alone on an emptied field; Call reports the enemies it made on this
                // frame.
                const Made made = Call([&] { wave_table[entry.wave](entry.pattern, frame - entry.start); });
                if (!made.enemies.empty()) {
                    if (first < 0) first = frame;
                    last = frame;
                    enemies += static_cast<int>(made.enemies.size());
                }
                // No enemy may carry a pattern other than the entry's own.
                for (int pattern : PatternsOf(made.enemies)) ASSERT_EQ(pattern, entry.pattern);
                // Cleared every frame, so each call is measured on an empty field and the counts
                // never include earlier enemies.
                ClearEnemiesAndParticles();
            }
            const std::string where = stage.name + " wave " + std::to_string(entry.wave) + " from " +
                                      std::to_string(entry.start);
            EXPECT_EQ(first, entry.first_frame) << where;
            EXPECT_EQ(last, entry.last_frame) << where;
            EXPECT_EQ(enemies, entry.enemies) << where;
            // The per-entry counts must also add up to the stage total, so an entry missing from
            // the table cannot go unnoticed.
            stage_total += enemies;
        }
        EXPECT_EQ(stage_total, stage.enemies) << stage.name;
    }
}

// The script against its own entries called one by one in table order, from the same random
// stream: the same enemies, in the same order, on every frame.
TEST_F(StageScriptsTest, ScriptCallsEveryEntryInTableOrderOnEveryFrame) {
    for (int s = 0; s < STAGE_COUNT; ++s) {
        const ExpectedStage& stage = expected_stages[s];
        int total = 0;
        int first_frame = -1;
        for (int frame = 0; frame < stage_length[s]; ++frame) {
            // The script reads the frame from stage_frame, while the entries below receive it as
            // an argument.
            stage_frame = frame;
            // Both runs on a frame start from the same seed. Each frame is therefore compared on
            // its own, without the draws of earlier frames.
            InitRandom(frame + 1);
            const Made by_script = Call(stage_scripts[s]);
            const std::vector<Shape> script_shapes = ShapesOf(by_script.enemies);
            const std::vector<int> script_patterns = PatternsOf(by_script.enemies);
            ClearEnemiesAndParticles();

            InitRandom(frame + 1);
            // Calls every entry of the table in order on the same frame, as the script is expected
            // to.
            const Made by_entries = Call([&] {
                for (const ExpectedEntry& entry : stage.entries) {
                    wave_table[entry.wave](entry.pattern, frame - entry.start);
                }
            });
            // Same shapes and patterns in the same order, which shows the script calls its entries
            // in table order.
            ASSERT_EQ(script_shapes, ShapesOf(by_entries.enemies)) << stage.name << " frame " << frame;
            ASSERT_EQ(script_patterns, PatternsOf(by_entries.enemies)) << stage.name << " frame " << frame;
            // Equal draw counts mean the script takes random numbers only through its entries, in
            // the same amounts.
            EXPECT_EQ(by_script.draws, by_entries.draws) << stage.name << " frame " << frame;
            ClearEnemiesAndParticles();

            if (first_frame < 0 && !script_shapes.empty()) first_frame = frame;
            total += static_cast<int>(script_shapes.size());
        }
        // Every stage has an entry starting at 0, and each entry's first enemies come 60 frames
        // after its start, so every stage first creates enemies at frame 60.
        EXPECT_EQ(first_frame, 60) << stage.name;
        EXPECT_EQ(total, stage.enemies) << stage.name;
    }
}

// The first ten frames of WELCOME that create anything. 60, 180 and 420 come from wave 0, the six
// frames from 660 to 1020 from wave 1, and 1260 from wave 2, matching the table's first and last
// frames. The loop stops once ten frames are found.
TEST_F(StageScriptsTest, WelcomeBringsItsFirstEnemiesOnTheStatedFrames) {
    std::vector<int> frames;
    for (int frame = 0; frame < stage_length[0] && frames.size() < 10; ++frame) {
        stage_frame = frame;
        if (!Call(stage_scripts[0]).enemies.empty()) frames.push_back(frame);
        ClearEnemiesAndParticles();
    }
    EXPECT_EQ(frames, (std::vector<int>{60, 180, 420, 660, 720, 780, 900, 960, 1020, 1260}));
}

// Entries 3 and 4 of "PRACTICE" both act at frame 1260: wave 0's enemy is linked first.
TEST_F(StageScriptsTest, EntriesActingOnTheSameFrameCreateInTableOrder) {
    // PRACTICE entries 3 (wave 0, start 1200) and 4 (wave 7, start 1200) both first act 60 frames
    // later, at 1260. Wave 0 makes one enemy and wave 7 a mirrored pair.
    stage_frame = 1260;
    const Made made = Call(stage_scripts[1]);
    ASSERT_EQ(made.enemies.size(), 3u);
    // made.enemies is in creation order: wave 0's enemy comes first, with its pattern 5.
    EXPECT_EQ(ShapeOf(made.enemies[0]), StopToBack(200, 150));
    EXPECT_EQ(made.enemies[0]->pattern, 5);
    EXPECT_EQ(ShapeOf(made.enemies[1]), Linear(20, 200, 1.5, 0));
    EXPECT_EQ(ShapeOf(made.enemies[2]), Linear(380, 200, 1.5, 3.141592));
    // The last enemy created is the list head, so new enemies go to the head of enemy_list.
    EXPECT_EQ(made.enemies[2], enemy_list.head);
}

TEST_F(StageScriptsTest, QuitEntryDoesNothing) {
    // Frames on which WELCOME creates enemies. The quit entry must create none and draw no random
    // numbers on any of them.
    for (int frame : {0, 60, 180, 420, 1260}) {
        stage_frame = frame;
        const Made made = Call(stage_scripts[MENU_QUIT]);
        EXPECT_TRUE(made.enemies.empty());
        EXPECT_EQ(made.draws, 0u);
    }
}

}  // namespace
