// The pause menu and the settings screen: what they hand the game is only the game's own keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/headless.h"
#include "platform/key_names.h"
#include "run/screens/frontend.h"
#include "shell/game.h"
#include "run/records/key_script.h"
#include "world/random.h"
#include "run/records/replay.h"
#include "shell/state.h"
#include "run/records/run_platform.h"
#include "run/state/trace.h"
#include "tests/temp_dir.h"
#include "run/screens/settings_screen.h"

namespace {

struct Played {
    std::vector<std::string> trace;
    std::vector<int> states;
    std::vector<std::vector<std::string>> texts;
    std::string replay;
};

// Runs the game headless behind the frontend (or not), with the player's keys from a key script,
// recording the game's keys as the windowed game does.
Played Play(const std::string& keys, bool frontend, const std::string& settings_path) {
    ResetGameGlobals();
    KeyScript script;
    std::string error;
    EXPECT_TRUE(ParseKeyScript(keys, script, error)) << error;
    auto headless = std::make_unique<HeadlessPlatform>(0);
    HeadlessPlatform* machine = headless.get();
    machine->SetRecording(true);
    std::unique_ptr<Platform> backend = std::move(headless);
    if (frontend) backend = std::make_unique<Frontend>(std::move(backend), settings_path, "screenshots", -1);
    RunPlatform run(std::move(backend));
    ReplayRecorder recorder;
    if (frontend) {
        run.RecordInto(&recorder);
    } else {
        run.UseScript(script);
    }
    EXPECT_TRUE(run.Init());
    SetPlatform(&run);
    machine->SetPassCallback([&](int64_t pass) {
        machine->ReleaseAllKeys();
        const KeySet held = script.KeysAt(pass);
        for (int i = 0; i < SCRIPT_KEY_COUNT; ++i) {
            if (held & (1u << i)) machine->SetKey(script_key_codes[i], true);
        }
        return pass < 400;
    });
    Played played;
    SetPassHook([&](int64_t pass) {
        played.trace.push_back(TraceLine(pass));
        // The checks a recording game keeps beside its keys.
        if ((pass + 1) % REPLAY_CHECK_INTERVAL == 0) recorder.RecordCheck(pass, StateDigest());
        played.states.push_back(game_state);
        played.texts.push_back(machine->FrameTexts());
    });
    SetSeedOverride(7);
    GameMain();
    SetPassHook(nullptr);
    played.replay = recorder.Text(LastSeed(), run.passes());
    run.Shutdown();
    SetPlatform(nullptr);
    return played;
}

bool Shows(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

TEST(PauseMenu, RestartAndBackToMenuReachTheGameAsKeysAndReplayIdentically) {
    TempDir dir;
    // Start stage 0; pause; Down to RESTART STAGE and choose it with Z; play on; pause; Down three
    // times to BACK TO MENU and choose it; quit.
    const std::string keys =
        "0\n2 Z\n3\n40 P\n41\n45 DOWN\n46\n50 Z\n51\n"
        "100 P\n101\n105 DOWN\n106\n107 DOWN\n108\n109 DOWN\n110\n112 Z\n113\n130 ESC\n";
    const Played played = Play(keys, true, dir.File("settings.ini"));
    ASSERT_EQ(played.states.size(), 131u);
    EXPECT_EQ(played.states[40], STATE_PAUSE);
    EXPECT_TRUE(Shows(played.texts[45], "RESUME"));
    EXPECT_TRUE(Shows(played.texts[45], "PAUSE"));
    EXPECT_EQ(played.states[50], STATE_MENU);   // T from the pause menu
    EXPECT_EQ(played.states[51], STATE_MENU);
    EXPECT_EQ(played.states[52], STATE_PLAY);   // then Z on the same entry
    EXPECT_EQ(played.states[112], STATE_MENU);  // BACK TO MENU
    EXPECT_EQ(played.states[120], STATE_MENU);
    EXPECT_FALSE(Shows(played.texts[120], "RESUME"));
    EXPECT_FALSE(dir.Exists("settings.ini"));   // nothing changed, nothing written

    // The recorded game keys, played back without any frontend, give the same trace pass for pass.
    Replay replay;
    std::string error;
    ASSERT_TRUE(ParseReplay(played.replay, replay, error)) << error;
    const Played again = [&] {
        ResetGameGlobals();
        auto headless = std::make_unique<HeadlessPlatform>(0);
        RunPlatform run(std::move(headless));
        run.UseScript(replay.keys);
        run.LimitPasses(replay.passes);
        EXPECT_TRUE(run.Init());
        SetPlatform(&run);
        Played result;
        SetPassHook([&](int64_t pass) { result.trace.push_back(TraceLine(pass)); });
        SetSeedOverride(replay.seed);
        GameMain();
        SetPassHook(nullptr);
        SetPlatform(nullptr);
        return result;
    }();
    EXPECT_EQ(again.trace, played.trace);
}

TEST(SettingsScreen, LinesChangeWithinTheirRangesAndBindingsSwap) {
    Settings settings;
    settings.music_volume = 90;
    SettingsScreen screen;
    screen.Open(settings, 75);
    EXPECT_EQ(screen.Handle(ScreenInput::RIGHT), ScreenResult::CHANGED);
    EXPECT_EQ(screen.settings().music_volume, 100);
    EXPECT_EQ(screen.Handle(ScreenInput::RIGHT), ScreenResult::NONE);  // already at 100 %
    screen.Handle(ScreenInput::DOWN);
    EXPECT_EQ(screen.Handle(ScreenInput::LEFT), ScreenResult::CHANGED);
    EXPECT_TRUE(screen.EffectsChanged());
    EXPECT_EQ(screen.settings().effects_volume, 90);
    screen.Handle(ScreenInput::DOWN);
    screen.Handle(ScreenInput::DOWN);
    screen.Handle(ScreenInput::DOWN);  // FRAME PACE, on a 75 Hz display
    EXPECT_EQ(screen.Handle(ScreenInput::RIGHT), ScreenResult::NONE);
    EXPECT_EQ(screen.settings().pace, FramePace::DESIGNED);
    for (int i = 0; i < 5; ++i) screen.Handle(ScreenInput::DOWN);  // keyboard FIRE
    EXPECT_EQ(screen.Handle(ScreenInput::ENTER), ScreenResult::NONE);
    ASSERT_TRUE(screen.CapturingKey());
    EXPECT_EQ(screen.CaptureKey(KEY_F11), ScreenResult::NONE);  // refused; still waiting
    EXPECT_TRUE(screen.CapturingKey());
    EXPECT_EQ(screen.CaptureKey(KEY_UP), ScreenResult::CHANGED);
    EXPECT_EQ(screen.settings().bindings.keys[ACTION_FIRE], KEY_UP);
    EXPECT_EQ(screen.settings().bindings.keys[ACTION_UP], KEY_Z);
    for (int i = 0; i < 13; ++i) screen.Handle(ScreenInput::UP);  // past the top and the online lines to RESET CONTROLS
    // It asks once; moving away forgets the question; asked and confirmed, it resets.
    EXPECT_EQ(screen.Handle(ScreenInput::ENTER), ScreenResult::NONE);
    EXPECT_EQ(screen.settings().bindings.keys[ACTION_FIRE], KEY_UP);
    screen.Handle(ScreenInput::UP);
    screen.Handle(ScreenInput::DOWN);
    EXPECT_EQ(screen.Handle(ScreenInput::ENTER), ScreenResult::NONE);
    EXPECT_EQ(screen.Handle(ScreenInput::ENTER), ScreenResult::CHANGED);
    EXPECT_EQ(screen.settings().bindings.keys[ACTION_FIRE], KEY_Z);
    EXPECT_EQ(screen.settings().bindings.keys[ACTION_UP], KEY_UP);
    // The two aids of the window toggle; the quit question is on and the marker off at first.
    screen.Handle(ScreenInput::UP);  // SHOW HITBOX WHEN SLOW
    EXPECT_EQ(screen.Handle(ScreenInput::ENTER), ScreenResult::CHANGED);
    EXPECT_TRUE(screen.settings().hitbox_when_slow);
    screen.Handle(ScreenInput::UP);  // ASK BEFORE QUITTING
    EXPECT_EQ(screen.Handle(ScreenInput::LEFT), ScreenResult::CHANGED);
    EXPECT_FALSE(screen.settings().ask_before_quit);
    for (int i = 0; i < 3; ++i) screen.Handle(ScreenInput::DOWN);  // ONLINE SCORES: off until the player turns it on
    EXPECT_FALSE(screen.settings().online_scores);
    EXPECT_EQ(screen.Handle(ScreenInput::RIGHT), ScreenResult::CHANGED);
    EXPECT_TRUE(screen.settings().online_scores);
    screen.Handle(ScreenInput::DOWN);  // SERVER: shown, set in the file
    EXPECT_EQ(screen.Handle(ScreenInput::RIGHT), ScreenResult::NONE);
    EXPECT_EQ(screen.Handle(ScreenInput::CLOSE), ScreenResult::CLOSED);

    screen.Open(Settings(), 60);
    for (int i = 0; i < 4; ++i) screen.Handle(ScreenInput::DOWN);
    EXPECT_EQ(screen.Handle(ScreenInput::RIGHT), ScreenResult::CHANGED);
    EXPECT_EQ(screen.settings().pace, FramePace::DISPLAY);
}
