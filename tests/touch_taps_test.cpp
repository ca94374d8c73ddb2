// Taps on a touch screen through the front end: a line of the stage list starts its stage, the
// corner button pauses and goes on, an entry of the pause menu acts. The game gets only its own
// keys: the recorded run replays pass for pass. And the settings screen's lines by tap.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>

#include "platform/device.h"
#include "platform/forwarding.h"
#include "platform/headless.h"
#include "run/screens/frontend.h"
#include "run/records/replay.h"
#include "run/records/run_platform.h"
#include "run/screens/settings_screen.h"
#include "run/state/trace.h"
#include "shell/game.h"
#include "shell/state.h"
#include "tests/temp_dir.h"
#include "world/game_state.h"
#include "world/random.h"

namespace {

// A touch screen's device: nothing else of a window's, the taps given to it pass by pass.
class TouchDevice final : public Device {
public:
    void SetVolumes(int, int) override {}
    void SetFullscreen(bool) override {}
    bool Fullscreen() override { return false; }
    void SetFillScaling(bool) override {}
    int RefreshRate() override { return 0; }
    bool SetVsync(bool) override { return false; }
    void SetBindings(const Bindings&) override {}
    bool TakeKeyPress(uint8_t&) override { return false; }
    bool TakeButtonPress(int&) override { return false; }
    bool LoadControllerMappings(const std::string&) override { return true; }
    void SetScreenshotFolder(const std::string&) override {}
    void SetTouchScreen(TouchScreen screen) override { screen_ = screen; }
    bool TakeTap(Tap& tap) override {
        if (waiting_.empty()) return false;
        tap = waiting_.front();
        waiting_.pop_front();
        return true;
    }

    std::deque<Tap> waiting_;
    TouchScreen screen_ = TouchScreen::WHOLE;
};

class TouchWindow final : public ForwardingPlatform {
public:
    explicit TouchWindow(std::unique_ptr<HeadlessPlatform> machine)
        : ForwardingPlatform(*machine), machine_(std::move(machine)) {}
    Device* GetDevice() override { return &device_; }
    HeadlessPlatform& machine() { return *machine_; }
    TouchDevice& device() { return device_; }

private:
    std::unique_ptr<HeadlessPlatform> machine_;
    TouchDevice device_;
};

struct Played {
    std::vector<std::string> trace;
    std::vector<int> states;
    std::vector<int> stages;
    std::vector<TouchScreen> screens;
    std::string replay;
};

constexpr Tap kBack{0, 0, true};
Tap At(int x, int y) { return {x, y, false}; }
// Where the stage list draws line i, and the pause menu its entry i.
Tap StageLine(int i) { return At(500, 28 + 30 * i); }
Tap PauseEntry(int i) { return At(240, 244 + 24 * i); }

// Each run counts its random draws from zero, as a fresh program does: the trace shows the count.
void FreshGame() {
    ResetGameGlobals();
    RandomState random = SaveRandomState();
    random.draws = 0;
    RestoreRandomState(random);
}

// The game headless behind the front end on a touch screen, tapped at the given passes, its
// keys recorded as the page records them.
Played PlayTaps(const std::multimap<int64_t, Tap>& taps, int64_t passes, const std::string& settings_path) {
    FreshGame();
    auto machine = std::make_unique<HeadlessPlatform>(0);
    HeadlessPlatform* headless = machine.get();
    auto window = std::make_unique<TouchWindow>(std::move(machine));
    TouchDevice& device = window->device();
    RunPlatform run(std::make_unique<Frontend>(std::move(window), settings_path, "screenshots", -1));
    ReplayRecorder recorder;
    run.RecordInto(&recorder);
    EXPECT_TRUE(run.Init());
    SetPlatform(&run);
    headless->SetPassCallback([&](int64_t pass) {
        auto [from, to] = taps.equal_range(pass);
        for (auto tap = from; tap != to; ++tap) device.waiting_.push_back(tap->second);
        return pass < passes;
    });
    Played played;
    SetPassHook([&](int64_t pass) {
        played.trace.push_back(TraceLine(pass));
        if ((pass + 1) % REPLAY_CHECK_INTERVAL == 0) recorder.RecordCheck(pass, StateDigest());
        played.states.push_back(game_state);
        played.stages.push_back(stage_index);
        played.screens.push_back(device.screen_);
    });
    SetSeedOverride(7);
    GameMain();
    SetPassHook(nullptr);
    played.replay = recorder.Text(LastSeed(), run.passes());
    run.Shutdown();
    SetPlatform(nullptr);
    return played;
}

// The recorded keys played back with no front end: the trace of the game that was tapped.
std::vector<std::string> Replayed(const std::string& text) {
    Replay replay;
    std::string error;
    EXPECT_TRUE(ParseReplay(text, replay, error)) << error;
    FreshGame();
    RunPlatform run(std::make_unique<HeadlessPlatform>(0));
    run.UseScript(replay.keys);
    run.LimitPasses(replay.passes);
    EXPECT_TRUE(run.Init());
    SetPlatform(&run);
    std::vector<std::string> trace;
    SetPassHook([&](int64_t pass) { trace.push_back(TraceLine(pass)); });
    SetSeedOverride(replay.seed);
    GameMain();
    SetPassHook(nullptr);
    SetPlatform(nullptr);
    return trace;
}

}  // namespace

TEST(TouchTaps, AStageLineStartsItsStageAndTheCornerButtonPausesAndGoesOn) {
    TempDir dir;
    // Line 3 from the list's first line; in the stage: the corner button pauses, again goes on,
    // pauses once more, and BACK TO MENU leaves the run.
    const std::multimap<int64_t, Tap> taps = {
        {5, StageLine(3)}, {60, kBack}, {80, kBack}, {100, kBack}, {120, PauseEntry(3)},
    };
    const Played played = PlayTaps(taps, 160, dir.File("settings.ini"));
    ASSERT_EQ(played.states.size(), 160u);
    EXPECT_EQ(played.states[10], STATE_MENU);  // the cursor on its way down, one line every other pass
    EXPECT_EQ(played.states[20], STATE_PLAY);
    EXPECT_EQ(played.stages[20], 3);
    EXPECT_EQ(played.screens[30], TouchScreen::STEERING);
    EXPECT_EQ(played.states[65], STATE_PAUSE);
    EXPECT_EQ(played.screens[70], TouchScreen::FIELD);
    EXPECT_EQ(played.states[85], STATE_PLAY);
    EXPECT_EQ(played.states[105], STATE_PAUSE);
    EXPECT_EQ(played.states[125], STATE_MENU);
    EXPECT_EQ(played.screens[130], TouchScreen::WHOLE);
    EXPECT_EQ(Replayed(played.replay), played.trace);
}

TEST(TouchTaps, LinesWrapAroundAndTapsOffTheLinesDoNothing) {
    TempDir dir;
    struct Case {
        const char* what;
        std::multimap<int64_t, Tap> taps;
        int state;  // at the last pass
        int stage;
    };
    const Case cases[] = {
        {"a tap on the field, under the list and at its edge", {{5, At(100, 300)}, {8, At(500, 470)}, {11, At(399, 28)}},
         STATE_MENU, 0},
        {"line 9, then line 2 through QUIT and back to the top",
         {{5, StageLine(9)}, {30, PauseEntry(3) /* nothing in the stage */}, {40, kBack}, {60, PauseEntry(3)},
          {80, StageLine(2)}},
         STATE_PLAY, 2},
        {"the first line under the cursor", {{5, StageLine(0)}}, STATE_PLAY, 0},
    };
    for (const Case& c : cases) {
        const Played played = PlayTaps(c.taps, 120, dir.File("settings.ini"));
        ASSERT_EQ(played.states.size(), 120u) << c.what;
        EXPECT_EQ(played.states.back(), c.state) << c.what;
        EXPECT_EQ(played.stages.back(), c.stage) << c.what;
        EXPECT_EQ(Replayed(played.replay), played.trace) << c.what;
    }
    // QUIT's line ends the game as Z on it does.
    const Played quit = PlayTaps({{5, StageLine(10)}}, 120, dir.File("settings.ini"));
    EXPECT_LT(quit.states.size(), 120u);
}

TEST(TouchTaps, ASettingsLineIsChosenByOneTapAndChangedByTheNext) {
    SettingsScreen screen;
    screen.Open(Settings{}, 60);
    // Where the screen draws them: MUSIC VOLUME under SOUND, EFFECTS VOLUME, FULLSCREEN under PICTURE.
    constexpr int kEffectsY = 84, kFullscreenY = 120, kValueLowerX = 305;
    EXPECT_EQ(screen.Tap(100, 10), ScreenResult::NONE);  // the title
    EXPECT_EQ(screen.cursor(), 0);
    EXPECT_EQ(screen.Tap(100, kEffectsY), ScreenResult::NONE);
    EXPECT_EQ(screen.cursor(), 1);
    EXPECT_EQ(screen.settings().effects_volume, 100);
    EXPECT_EQ(screen.Tap(kValueLowerX, kEffectsY), ScreenResult::CHANGED);  // its "<"
    EXPECT_EQ(screen.settings().effects_volume, 90);
    EXPECT_EQ(screen.Tap(100, kFullscreenY), ScreenResult::NONE);
    EXPECT_EQ(screen.cursor(), 2);
    EXPECT_FALSE(screen.settings().fullscreen);
    EXPECT_EQ(screen.Tap(100, kFullscreenY), ScreenResult::CHANGED);
    EXPECT_TRUE(screen.settings().fullscreen);
    // A key line's second tap waits for the new key; taps meanwhile do nothing.
    constexpr int kKeyboardUpY = 188;  // under the KEYBOARD heading
    EXPECT_EQ(screen.Tap(100, kKeyboardUpY), ScreenResult::NONE);
    EXPECT_EQ(screen.Tap(100, kKeyboardUpY), ScreenResult::NONE);
    EXPECT_TRUE(screen.CapturingKey());
    EXPECT_EQ(screen.Tap(100, kFullscreenY), ScreenResult::NONE);
    EXPECT_EQ(screen.cursor(), 5);
}
