// The main loop: key rules, state changes, the always-on T and Escape keys, pacing and the FPS meter.
#include <gtest/gtest.h>

#include <algorithm>

#include "enemy/enemy.h"
#include "world/stage_table.h"
#include "fire/bullet.h"
#include "player/player.h"
#include "shell/state.h"
#include "shell/game.h"
#include "world/high_scores.h"
#include "world/keys.h"
#include "shell/pacing.h"
#include "world/fps_meter.h"
#include "world/sound.h"
#include "tests/game_fixture.h"

namespace {
// Matches whole entries only, so a text such as "PAUSE" counts only when it was drawn as exactly
// that string in the pass.
bool HasText(const PassState& state, const std::string& text) {
    return std::find(state.texts.begin(), state.texts.end(), text) != state.texts.end();
}
}  // namespace

// Each row is one prev/now pair for a key's byte. Pressed needs now set and prev clear, held
// follows now alone, and down is set when either snapshot has the key. So a key released this
// frame still reads as down for one more frame.
TEST(KeyRules, CombineBothSnapshots) {
    struct Case {
        uint8_t prev, now;
        bool pressed, held, down;
    } cases[] = {
        {0, 0, false, false, false},
        {0, 1, true, true, true},
        {1, 1, false, true, true},
        {1, 0, false, false, true},  // released this frame: still "down" once more
    };
    for (const Case& c : cases) {
        key_prev[KEY_T] = c.prev;
        key_now[KEY_T] = c.now;
        EXPECT_EQ(KeyPressed(KEY_T), c.pressed) << int(c.prev) << int(c.now);
        EXPECT_EQ(KeyHeld(KEY_T), c.held) << int(c.prev) << int(c.now);
        EXPECT_EQ(KeyDown(KEY_T), c.down) << int(c.prev) << int(c.now);
    }
    // key_prev and key_now are globals that every later test shares, so T is cleared here to keep
    // it from reading as held elsewhere.
    key_prev[KEY_T] = key_now[KEY_T] = 0;
}

TEST_F(GameTest, StartsInTheMenuOnTheFirstStageAtFrameZero) {
    // The callback's return value decides whether the loop goes on. It checks that the first pass
    // drew nothing but the loading text, and it stops the run once pass 1 is reached.
    platform.SetPassCallback([this](int64_t pass) {
        if (pass == 0) {
            EXPECT_EQ(platform.FrameTexts(), std::vector<std::string>{"Now Loading..."});
        }
        return pass < 1;
    });
    GameMain();
    EXPECT_EQ(game_state, STATE_MENU);
    EXPECT_EQ(menu_cursor, 0);
    EXPECT_EQ(stage_frame, 1);  // the demonstration ran its frame 0
    EXPECT_EQ(player_x, 200);
    EXPECT_EQ(player_y, 500);
    EXPECT_EQ(lives, 3);
}

// Each pass moves stage_frame on by one, so pass 9 ends at 10. T is held at passes 10 to 12 and
// released at 13. Because KeyDown still holds in the release frame, passes 10 to 13 each leave the
// demonstration reset to 0, and pass 14 then ends at 1.
TEST_F(GameTest, HeldTRestartsTheDemonstrationEveryFrameAndOnceAfterRelease) {
    Run("0\n10 T\n13\n", 16);
    for (int pass = 10; pass <= 13; ++pass) {
        EXPECT_EQ(states[pass].game_state, STATE_MENU) << pass;
        EXPECT_EQ(states[pass].stage_frame, 0) << pass;
    }
    EXPECT_EQ(states[14].stage_frame, 1);
    EXPECT_EQ(states[9].stage_frame, 10);
}

TEST_F(GameTest, TFromPlayReturnsToTheMenuStopsTheMusicAndKeepsScoreAndShots) {
    // Z at pass 1 starts stage 0 from menu cursor 0, Z held again from pass 5 to 8 fires shots,
    // and T at pass 9 returns to the menu. Pass 10, where T is released, is still a KeyDown frame,
    // which is why "stop 0" is logged twice.
    Run("0\n1 Z\n2\n5 Z\n9 T\n10\n", 12);
    EXPECT_EQ(states[2].game_state, STATE_PLAY);
    EXPECT_EQ(states[9].game_state, STATE_MENU);
    EXPECT_EQ(states[9].stage_frame, 0);
    EXPECT_GT(states[9].shots, 0u);
    std::vector<std::string> log = SoundLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "play 0");  // stage 0 starts track 0
    EXPECT_EQ(log[1], "stop 0");  // T, pass 9
    EXPECT_EQ(log[2], "stop 0");  // T once more after release
}

TEST_F(GameTest, HeldPPausesExactlyOnceAndNothingMovesWhilePaused) {
    // P is held from pass 5 to 19, but only the pass where it is newly pressed toggles. So the
    // pause starts at 5 and lasts until the fresh press at 25. Pass 5 still moves stage_frame on
    // once before pausing, hence states[4] plus one.
    Run("0\n1 Z\n2\n5 P\n20\n25 P\n26\n", 30);
    EXPECT_EQ(states[4].game_state, STATE_PLAY);
    for (int pass = 5; pass < 25; ++pass) {
        EXPECT_EQ(states[pass].game_state, STATE_PAUSE) << pass;
        EXPECT_EQ(states[pass].stage_frame, states[4].stage_frame + 1) << pass;
        // The banner follows the state that began the frame.
        EXPECT_EQ(HasText(states[pass], "PAUSE"), pass > 5) << pass;
    }
    EXPECT_EQ(states[25].game_state, STATE_PLAY);
    EXPECT_EQ(states[26].stage_frame, states[25].stage_frame + 1);
    EXPECT_EQ(SoundLog(), std::vector<std::string>{"play 0"});  // the music plays on under PAUSE
}

// Each case runs GameMain through a RunPlatform that plays its key script and stops at 100 passes
// at most, so ending at the ESC pass shows that ESC ended it. The hook keeps the pass and
// game_state it saw last.
TEST_F(GameTest, EscapeEndsFromEveryStateAndSavesTheScores) {
    struct Case {
        const char* script;
        int end_pass;
        int state;
    } cases[] = {
        {"0\n3 ESC\n", 3, STATE_MENU},
        {"0\n1 Z\n2\n6 ESC\n", 6, STATE_PLAY},
        {"0\n1 Z\n2\n4 P\n5\n8 ESC\n", 8, STATE_PAUSE},
    };
    for (const Case& c : cases) {
        // Globals and the score file are reset for each case, so one case's state or saved file
        // cannot carry into the next.
        ResetGameGlobals();
        HeadlessPlatform run_platform(0);
        run_platform.SetRecording(true);
        std::remove(HIGH_SCORE_FILE);
        high_scores[4] = 0;
        KeyScript script;
        std::string error;
        ASSERT_TRUE(ParseKeyScript(c.script, script, error));
        int last_pass = -1, last_state = -1;
        RunPlatform run(run_platform);
        run.UseScript(std::move(script));
        run.LimitPasses(100);
        SetPlatform(&run);
        SetPassHook([&](int64_t pass) {
            last_pass = static_cast<int>(pass);
            last_state = game_state;
        });
        GameMain();
        // The hook captures last_pass and last_state by reference, so it is cleared before they
        // leave scope at the end of the iteration.
        SetPassHook(nullptr);
        EXPECT_EQ(last_pass, c.end_pass) << c.script;
        EXPECT_EQ(last_state, c.state) << c.script;
        EXPECT_EQ(dir.Read(HIGH_SCORE_FILE), "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n") << c.script;
    }
    // run and run_platform no longer exist after the loop, so the fixture's platform is put back
    // for what follows.
    SetPlatform(&platform);
}

TEST_F(GameTest, ClosingTheWindowEndsTheLoopAndSaves) {
    // No key is ever held, so the run ends only when the pass limit stops it after 5 passes, and
    // the score file is still written on that way out.
    Run("0\n", 5);
    EXPECT_EQ(states.size(), 5u);
    EXPECT_TRUE(dir.Exists(HIGH_SCORE_FILE));
}

// stage_frame starts two short of the stage's length. With a length of 3600, as the TIME text
// shows, the first RunFrame leaves it at 3599 and still in play. The second reaches 3600, which
// clears the enemies, takes 70 over the stored 60, stops track 0 and plays sound 6.
TEST_F(GameTest, TheStageEndsInTheFrameThatRunsItsLastFrameNumber) {
    LoadSounds();
    game_state = STATE_PLAY;
    stage_index = 0;
    menu_cursor = 0;
    ResetPlayer();
    score = 70;
    high_scores[0] = 60;
    stage_frame = stage_length[0] - 2;
    NewEnemyStopToBack(100, 100, 99);
    RunFrame();
    EXPECT_EQ(game_state, STATE_PLAY);
    RunFrame();
    EXPECT_EQ(game_state, STATE_CLEAR);
    EXPECT_EQ(stage_frame, stage_length[0]);
    EXPECT_TRUE(enemy_list.Empty());
    EXPECT_EQ(high_scores[0], 70);
    EXPECT_EQ(SoundLog(), (std::vector<std::string>{"stop 0", "play 6"}));
    EXPECT_NE(std::find(platform.FrameTexts().begin(), platform.FrameTexts().end(), "TIME : 3600 / 3600"),
              platform.FrameTexts().end());

    // The clear frames: the ship still flies, the banner shows, Z returns to the menu.
    RunFrame();
    EXPECT_NE(std::find(platform.FrameTexts().begin(), platform.FrameTexts().end(), "GAME CLEAR"),
              platform.FrameTexts().end());
    // Clearing key_now lets Z, set on the platform next, count as a fresh press in the following
    // frame rather than as a key already held.
    key_now[KEY_Z] = 0;
    platform.SetKey(KEY_Z, true);
    RunFrame();
    EXPECT_EQ(game_state, STATE_MENU);
}

TEST_F(GameTest, EveryFrameLastsSeventeenVirtualMillisecondsAcrossTheClockWrap) {
    // The clock starts 40 ms below CLOCK_MASK, so 8 passes of 17 ms carry it over the wrap, and
    // ClockDiff must still measure each gap as FRAME_MS.
    HeadlessPlatform near_wrap(CLOCK_MASK - 40);
    SetPlatform(&near_wrap);
    std::vector<int> clocks;
    near_wrap.SetPassCallback([&](int64_t pass) { return pass < 8; });
    SetPassHook([&](int64_t) { clocks.push_back(near_wrap.Clock()); });
    GameMain();
    SetPassHook(nullptr);
    ASSERT_EQ(clocks.size(), 8u);
    for (size_t i = 1; i < clocks.size(); ++i) EXPECT_EQ(ClockDiff(clocks[i], clocks[i - 1]), FRAME_MS) << i;
    EXPECT_LT(clocks.back(), clocks.front());  // it did wrap
    SetPlatform(&platform);
}

// A machine whose waits end late (a coarse timer, a throttled browser): every sleep lasts 3 ms more
// than asked.
class LateSleeper : public HeadlessPlatform {
public:
    using HeadlessPlatform::HeadlessPlatform;
    // Asks the base clock for 3 ms more than each requested wait, so every pacing sleep overruns
    // by kLateMs.
    void Sleep(int ms) override { HeadlessPlatform::Sleep(ms + kLateMs); }
    static constexpr int kLateMs = 3;
};

// The page's pacing: late waits and short stalls are made up.
TEST_F(GameTest, WaitsThatEndLateAreMadeUpInTheNextFrameSoThePaceHolds) {
    // Turns on the catch-up that lets a frame's wait shrink by what the previous wait overran. It
    // is turned off again at the end because the setting outlasts the test.
    SetPaceCatchUp(CATCH_UP_FRAMES);
    // Starting 400 ms below the wrap, 61 passes of about 17 ms cross it.
    LateSleeper late(CLOCK_MASK - 400);  // across the wrap too
    SetPlatform(&late);
    constexpr int kFrames = 60;
    std::vector<int> clocks;
    late.SetPassCallback([&](int64_t pass) { return pass <= kFrames; });
    SetPassHook([&](int64_t) { clocks.push_back(late.Clock()); });
    GameMain();
    SetPassHook(nullptr);
    ASSERT_EQ(clocks.size(), static_cast<size_t>(kFrames + 1));
    // Every frame still waits its 17 ms less what the last one overran; the overrun never adds up.
    for (size_t i = 2; i < clocks.size(); ++i) EXPECT_EQ(ClockDiff(clocks[i], clocks[i - 1]), FRAME_MS) << i;
    // The total is 60 × 17 = 1020 ms plus at most the final 3 ms overrun, so late wakes never pile
    // up.
    EXPECT_LE(ClockDiff(clocks.back(), clocks.front()), kFrames * FRAME_MS + LateSleeper::kLateMs);
    SetPaceCatchUp(0);
    SetPlatform(&platform);
}

// A machine that stalls once, between two frames, for the given time.
class OneStall : public HeadlessPlatform {
public:
    OneStall(int stall_ms, int64_t at_pass) : stall_ms_(stall_ms), at_pass_(at_pass) {}
    int ProcessMessage() override {
        // The post-increment compares the count before this call, so the stall happens on
        // ProcessMessage call number at_pass_ counted from 0, before that call's own work.
        if (passes_++ == at_pass_) HeadlessPlatform::Sleep(stall_ms_);
        return HeadlessPlatform::ProcessMessage();
    }

private:
    int stall_ms_;
    int64_t at_pass_;
    int64_t passes_ = 0;
};

// With the page's catch-up, stalls of up to 90 ms here are made up in full. Stalls of 110 ms or
// more reset the schedule and leave the run that far behind. With no catch-up, every stall is
// lost.
TEST_F(GameTest, AShortStallIsCaughtUpALongOneStartsTheScheduleAfresh) {
    constexpr int kFrames = 20;
    constexpr int kStallPass = 5;
    const struct {
        int catch_up;   // frames the pacing may make up: the page's, or none (the window's)
        int stall_ms;
        int behind_ms;  // how far the last frame ends behind the unstalled schedule
    } cases[] = {{CATCH_UP_FRAMES, 10, 0}, {CATCH_UP_FRAMES, 40, 0}, {CATCH_UP_FRAMES, 90, 0},
                 {CATCH_UP_FRAMES, 110, 110}, {CATCH_UP_FRAMES, 500, 500}, {0, 10, 10}, {0, 40, 40}};
    for (const auto& c : cases) {
        SetPaceCatchUp(c.catch_up);
        OneStall stalling(c.stall_ms, kStallPass);
        SetPlatform(&stalling);
        std::vector<int> clocks;
        stalling.SetPassCallback([&](int64_t pass) { return pass <= kFrames; });
        SetPassHook([&](int64_t) { clocks.push_back(stalling.Clock()); });
        GameMain();
        SetPassHook(nullptr);
        ASSERT_EQ(clocks.size(), static_cast<size_t>(kFrames + 1)) << c.stall_ms;
        // For the 110 ms case, 20 frames × 17 ms = 340 ms, plus 110, gives 450 between the first
        // and last recorded clocks.
        EXPECT_EQ(ClockDiff(clocks.back(), clocks.front()), kFrames * FRAME_MS + c.behind_ms) << c.stall_ms;
    }
    SetPaceCatchUp(0);
    SetPlatform(&platform);
}

// ClockDiff counts the steps from its second argument forward to its first, modulo CLOCK_MASK + 1.
// From CLOCK_MASK - 1 it is 1 step to CLOCK_MASK, 1 more to 0 and 3 more to 3, giving 5.
TEST(Pacing, ClockDifferencesSurviveTheWrap) {
    EXPECT_EQ(ClockDiff(5, 0), 5);
    EXPECT_EQ(ClockDiff(3, CLOCK_MASK - 1), 5);
    EXPECT_EQ(ClockDiff(CLOCK_MASK, 0), CLOCK_MASK);
}

// Each call counts one. The 50th call measures 49 gaps of 20 ms, which is 980 ms, averages that
// over 50 to 19.6 ms and reports 1000 / 19.6, about 51.02. It then zeroes the count, so the next
// call opens a new window stamped with the current clock.
TEST_F(GameTest, FpsMeterMeasuresFortyNineIntervalsOverFifty) {
    HeadlessPlatform clock(CLOCK_MASK - 300);  // the window spans the wrap
    SetPlatform(&clock);
    for (int call = 0; call < 49; ++call) {
        UpdateFpsMeter();
        EXPECT_EQ(fps_value, 0.0) << call;
        clock.Sleep(20);
    }
    UpdateFpsMeter();
    EXPECT_EQ(fps_value, 1000 / (static_cast<double>(49 * 20) / 50));
    EXPECT_EQ(fps_count, 0);
    // The next window starts with the next call.
    clock.Sleep(7);
    UpdateFpsMeter();
    EXPECT_EQ(fps_count, 1);
    EXPECT_EQ(fps_start_ms, clock.Clock());
    SetPlatform(&platform);
}

namespace {
// Notes how many frames had been presented when the first sound was loaded.
class LoadWatch : public HeadlessPlatform {
public:
    // Counts every frame shown, then passes it on to the base platform.
    void Present() override {
        ++presents_;
        HeadlessPlatform::Present();
    }
    int LoadSound(const char* path, int buffers) override {
        // Only the first load is recorded; -1 marks that no load has happened yet.
        if (presents_at_first_load < 0) presents_at_first_load = presents_;
        return HeadlessPlatform::LoadSound(path, buffers);
    }
    int64_t presents_at_first_load = -1;

private:
    int64_t presents_ = 0;
};
}  // namespace

// With no key, the sounds load after two presents: the loading frame and the first menu frame. Z
// at pass 0 starts a stage whose music is needed, so loading comes right after the loading frame.
TEST(SoundLoading, WaitsForTheFirstMenuFrameUnlessASoundIsWantedSooner) {
    struct Case {
        const char* script;
        int64_t presents_before_loading;  // "Now Loading..." is the first
    } cases[] = {
        {"0\n", 2},
        {"0 Z\n", 1},  // a stage started in the first pass has its music
    };
    for (const Case& c : cases) {
        TempDir dir;
        ResetGameGlobals();
        LoadWatch platform;
        platform.SetRecording(true);
        SetPlatform(&platform);
        KeyScript script;
        std::string error;
        ASSERT_TRUE(ParseKeyScript(c.script, script, error));
        platform.SetPassCallback([&](int64_t pass) {
            // Keys are rebuilt from nothing each pass: bit i of the pass's KeySet maps to
            // script_key_codes[i]. The run stops once pass 3 is reached.
            platform.ReleaseAllKeys();
            KeySet keys = script.KeysAt(pass);
            for (int i = 0; i < SCRIPT_KEY_COUNT; ++i) {
                if (keys & (1u << i)) platform.SetKey(script_key_codes[i], true);
            }
            return pass < 3;
        });
        GameMain();
        // The platform is local to this iteration, so the global pointer is cleared before it is
        // destroyed.
        SetPlatform(nullptr);
        EXPECT_EQ(platform.presents_at_first_load, c.presents_before_loading) << c.script;
        int loads = 0;
        for (const auto& call : platform.sound_calls()) loads += call.op == HeadlessPlatform::SoundCall::LOAD;
        // Either way, the number of LOAD calls equals SOUND_COUNT, so the early path adds no loads
        // on top of the later one.
        EXPECT_EQ(loads, SOUND_COUNT) << c.script;
        ResetGameGlobals();
    }
}
