// The platform of in-process benchmark runs: keys from a key script, and the clock, the message
// pump and the drawing each from a backend that can change between passes, so a run can go
// headless up to the interesting part and continue on the window from there.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/headless.h"
#include "run/records/key_script.h"
#include "run/records/run_platform.h"

using BenchClock = std::chrono::steady_clock;

class BenchPlatform : public RunPlatform {
public:
    BenchPlatform(KeyScript keys, int64_t passes);

    // Clock, sleeps and messages from the given backend (the headless one when null).
    void UseTimebase(Platform* backend) { machine_ = backend != nullptr ? backend : &headless_; }
    // Drawing and presentation on the given backend (the headless one when null).
    void UseCanvas(Platform* backend) { canvas_ = backend != nullptr ? backend : &headless_; }
    // When the pass now running started: right after its message pump.
    BenchClock::time_point PassStart() const { return pass_start_; }

    // The window's life belongs to the bench, not to the game's run.
    bool Init() override { return true; }
    void Shutdown() override {}
    int ProcessMessage() override;
    bool WantsDrawing() const override { return draw_unseen_ || canvas_->WantsDrawing(); }
    // Draw calls even into a headless canvas that keeps nothing: the cost of every frame drawn,
    // the baseline that skipping unseen drawing is measured against.
    void DrawUnseen(bool on) { draw_unseen_ = on; }

private:
    // Sound stays here: no run plays music, and none should wait on an audio device.
    HeadlessPlatform headless_;
    bool draw_unseen_ = false;
    BenchClock::time_point pass_start_;
};

// Plays a scenario in-process from a fresh game: GameMain on the platform with the scenario's
// seed, after_pass called at the end of every pass. Leaves the field as the last pass left it.
struct Scenario;
void PlayScenario(const Scenario& scenario, BenchPlatform& platform, const std::function<void(int64_t pass)>& after_pass);
// The key script of a scenario; aborts on a malformed one (they are written by the bench itself).
KeyScript ScenarioKeys(const Scenario& scenario);
