// Figures that need the real SDL backend: its clock, and on the current display drawing the
// heaviest field and the frame pacing and CPU use of real-time play in the window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bench/scenarios.h"
#include "platform/platform.h"

// The SDL backend with its window open, or null (after one line on stderr) without a display.
std::unique_ptr<Platform> OpenWindow();
// The name of the SDL renderer behind the window.
std::string RendererName(Platform& window);

struct ClockFigures {
    // The longest time one value of the backend's millisecond clock was shown, of the values whose
    // start and end were both seen by reads under 0.1 ms apart (a descheduled read cannot fake a
    // long one), and how many such milliseconds a run saw; medians over the runs.
    double longest_ms = 0;
    double measured = 0;
};

// Reads the clock as fast as it can for a little over a second a run, so that any once-a-second
// step is crossed; needs no window.
ClockFigures MeasureClock(int runs);

struct DrawFigures {
    int64_t pass = 0;          // the heaviest pass
    // Whole passes (update, draw calls, presentation) drawn in the window, timed over the passes
    // leading up to the heaviest; the frame wait is on the virtual clock and costs nothing. The
    // slowest pass by its median over the runs.
    double pass_max_us = 0;
    double pass_at_peak_us = 0;
    // The field frozen after the heaviest pass, drawn and presented over and over.
    double draw_us = 0;        // median time of the frame's draw calls
    double present_us = 0;     // median time of Present
    double draw_present_p99_us = 0;
    // The copy a frame drawn into a buffer of its own needs before it is shown: one full frame
    // uploaded into a streaming texture like the window's, median time; and the frame (draw calls
    // and present) without that copy against with it, as the window drew before the texture was lent.
    double copy_us = 0;
    double texture_vs_copy = 0;
};

// Each figure is the median over the runs.
DrawFigures MeasureDrawing(const Scenario& scenario, int64_t pass, Platform& window, int runs);

struct PacingFigures {
    int64_t first_pass = 0;
    int64_t frames = 0;
    double median_ms = 0;      // of the intervals between frame starts
    double p99_ms = 0;
    double max_ms = 0;
    double cpu_percent = 0;    // user + system time over wall time, of one core
    // The machine's share: how late the frame waits' sleeps woke up (the latest of each frame),
    // and of one run, the frames over 18 ms with a present or a wake-up over 1 ms late.
    double wakeup_p99_ms = 0;
    double wakeup_max_ms = 0;
    int64_t late_frames = 0;
    int64_t late_by_present = 0;
    int64_t late_by_wakeup = 0;
};

// Real time in the window for `frames` passes centred on `pass` (the passes before are played
// headless). Each figure is the median over the runs.
PacingFigures MeasurePacing(const Scenario& scenario, int64_t pass, int64_t frames, Platform& window, int runs);
