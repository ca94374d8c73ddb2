// A pass-through platform that times what the window backend does on the frame's critical path:
// how long each Present takes and how late each Sleep returns.
#pragma once

#include <chrono>

#include "platform/platform.h"

using TimedClock = std::chrono::steady_clock;

class TimedBackend : public Platform {
public:
    explicit TimedBackend(Platform& inner) : inner_(inner) {}

    // Present's duration and the latest wake-up since the last call, in milliseconds.
    struct FrameTimes {
        double present_ms = 0;
        double late_wakeup_ms = 0;
    };
    FrameTimes TakeFrameTimes() {
        FrameTimes times = frame_;
        frame_ = {};
        return times;
    }

    bool Init() override { return inner_.Init(); }
    void Shutdown() override { inner_.Shutdown(); }
    int ProcessMessage() override { return inner_.ProcessMessage(); }
    int Clock() override { return inner_.Clock(); }
    void Sleep(int ms) override {
        TimedClock::time_point start = TimedClock::now();
        inner_.Sleep(ms);
        double due = ms > 0 ? ms : POLL_MS;
        double late = Millis(start, TimedClock::now()) - due;
        if (late > frame_.late_wakeup_ms) frame_.late_wakeup_ms = late;
    }
    void ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) override { inner_.ReadKeyState(keys); }
    void ClearScreen() override { inner_.ClearScreen(); }
    void DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool fill) override {
        inner_.DrawBox(x1, y1, x2, y2, color, fill);
    }
    void DrawLine(int x1, int y1, int x2, int y2, uint32_t color) override { inner_.DrawLine(x1, y1, x2, y2, color); }
    void DrawText(int x, int y, uint32_t color, const char* text) override { inner_.DrawText(x, y, color, text); }
    void Present() override {
        TimedClock::time_point start = TimedClock::now();
        inner_.Present();
        frame_.present_ms += Millis(start, TimedClock::now());
    }
    bool WantsDrawing() const override { return inner_.WantsDrawing(); }
    int LoadSound(const char* path, int buffers) override { return inner_.LoadSound(path, buffers); }
    void PlaySound(int handle) override { inner_.PlaySound(handle); }
    void StopSound(int handle) override { inner_.StopSound(handle); }

private:
    // The SDL backend's Sleep(0) is one poll of a quarter millisecond.
    static constexpr double POLL_MS = 0.25;

    static double Millis(TimedClock::time_point from, TimedClock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    }

    Platform& inner_;
    FrameTimes frame_;
};
