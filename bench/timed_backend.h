// A pass-through platform that times what the window backend does on the frame's critical path:
// how long each Present takes and how late each Sleep returns.
#pragma once

#include <chrono>

#include "platform/forwarding.h"

using TimedClock = std::chrono::steady_clock;

class TimedBackend : public ForwardingPlatform {
public:
    explicit TimedBackend(Platform& inner) : ForwardingPlatform(inner) {}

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

    void Sleep(int ms) override {
        TimedClock::time_point start = TimedClock::now();
        machine_->Sleep(ms);
        double due = ms > 0 ? ms : POLL_MS;
        double late = Millis(start, TimedClock::now()) - due;
        if (late > frame_.late_wakeup_ms) frame_.late_wakeup_ms = late;
    }
    void Present() override {
        TimedClock::time_point start = TimedClock::now();
        canvas_->Present();
        frame_.present_ms += Millis(start, TimedClock::now());
    }

private:
    // The SDL backend's Sleep(0) is one poll of a quarter millisecond.
    static constexpr double POLL_MS = 0.25;

    static double Millis(TimedClock::time_point from, TimedClock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    }

    FrameTimes frame_;
};
