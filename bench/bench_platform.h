// The platform of in-process benchmark runs: keys from a key script, and the clock, the message
// pump and the drawing each from a backend that can change between passes, so a run can go
// headless up to the interesting part and continue on the window from there.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/headless.h"
#include "run/key_script.h"

using BenchClock = std::chrono::steady_clock;

class BenchPlatform : public Platform {
public:
    BenchPlatform(KeyScript keys, int64_t passes);

    // Clock, sleeps and messages from the given backend (the headless one when null).
    void UseTimebase(Platform* backend) { timebase_ = backend != nullptr ? backend : &headless_; }
    // Drawing and presentation on the given backend (the headless one when null).
    void UseCanvas(Platform* backend) { canvas_ = backend != nullptr ? backend : &headless_; }
    // Called with the index of each pass before it starts; may switch backends.
    void SetBeforePass(std::function<void(int64_t pass)> callback) { before_pass_ = std::move(callback); }
    // When the pass now running started: right after its message pump.
    BenchClock::time_point PassStart() const { return pass_start_; }

    bool Init() override { return true; }
    void Shutdown() override {}
    int ProcessMessage() override;
    int Clock() override { return timebase_->Clock(); }
    void Sleep(int ms) override { timebase_->Sleep(ms); }
    void ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) override;
    void ClearScreen() override { canvas_->ClearScreen(); }
    void DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool fill) override {
        canvas_->DrawBox(x1, y1, x2, y2, color, fill);
    }
    void DrawLine(int x1, int y1, int x2, int y2, uint32_t color) override { canvas_->DrawLine(x1, y1, x2, y2, color); }
    void DrawText(int x, int y, uint32_t color, const char* text) override { canvas_->DrawText(x, y, color, text); }
    void Present() override { canvas_->Present(); }
    // Sound stays headless: no run here plays music, and none should wait on an audio device.
    int LoadSound(const char* path, int buffers) override { return headless_.LoadSound(path, buffers); }
    void PlaySound(int handle) override { headless_.PlaySound(handle); }
    void StopSound(int handle) override { headless_.StopSound(handle); }

private:
    HeadlessPlatform headless_;
    Platform* timebase_ = &headless_;
    Platform* canvas_ = &headless_;
    KeyScript keys_;
    int64_t pass_limit_;
    int64_t passes_ = 0;
    bool closed_ = false;
    std::function<void(int64_t)> before_pass_;
    BenchClock::time_point pass_start_;
};

// Plays a scenario in-process from a fresh game: GameMain on the platform with the scenario's
// seed, after_pass called at the end of every pass. Leaves the field as the last pass left it.
struct Scenario;
void PlayScenario(const Scenario& scenario, BenchPlatform& platform, const std::function<void(int64_t pass)>& after_pass);
// The key script of a scenario; aborts on a malformed one (they are written by the bench itself).
KeyScript ScenarioKeys(const Scenario& scenario);
