// Drawing and real-time figures on the SDL backend: in-process runs that play headless up to the
// part of a scenario that matters and continue there on the window.
#include "bench/sdl_bench.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "bench/bench_platform.h"
#include "bench/stats.h"
#include "bench/timed_backend.h"
#include "platform/sdl_backend.h"
#include "platform/sdl_platform.h"
#include "shell/game.h"
#include "shell/pacing.h"
#include "world/fps_meter.h"
#include "view/menu.h"
#include "view/scene.h"

namespace {
// Passes drawn in the window before the heaviest one; the first few only warm the caches up.
constexpr int64_t WINDOW_PASSES = 60;
// Leading window passes left out of pass_seconds, as the caches still warm up there. PacingOnce
// also uses it as the lowest first counted pass and as how early real time starts.
constexpr int64_t WARM_UP_PASSES = 10;
// How many times the frozen field is drawn and presented, and how many uploads MedianCopyTime
// times; each median is over this many samples.
constexpr int FROZEN_REPEATS = 200;
// A frame interval above this counts as late; a present or a wake-up this slow as its likely cause.
constexpr double LATE_FRAME_MS = 18;
constexpr double SLOW_MS = 1;

double Seconds(BenchClock::time_point from, BenchClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// User plus system time of the whole bench process, all threads. Only differences between two
// calls are used.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What one frame of the current state draws: the menu or the playing field, as RunFrame does.
void DrawFrame() {
    if (game_state == STATE_MENU) {
        UpdateFpsMeter();
        Plat().ClearScreen();
        DrawMenu();
    } else {
        DrawScene();
        DrawFpsText();
    }
}

// Median time to upload one whole frame from a buffer into a streaming texture of the window's format.
double MedianCopyTime(Platform& window) {
    // Any other Platform fails the cast and gives 0. With copy_us 0, texture_vs_copy comes out as
    // exactly 1.
    auto* backend = dynamic_cast<SdlBackend*>(&window);
    SDL_Renderer* renderer = backend != nullptr ? backend->Window().Renderer() : nullptr;
    if (renderer == nullptr) return 0;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_GetWindowPixelFormat(backend->Window().Window()),
                                             SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (texture == nullptr) return 0;
    std::vector<uint32_t> frame(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT, 0xFF202020);
    std::vector<double> seconds;
    for (int i = 0; i < FROZEN_REPEATS; ++i) {
        BenchClock::time_point start = BenchClock::now();
        // The pitch is one row in bytes, SCREEN_WIDTH times 4, since the buffer holds one uint32_t
        // per pixel.
        SDL_UpdateTexture(texture, nullptr, frame.data(), SCREEN_WIDTH * static_cast<int>(sizeof(uint32_t)));
        seconds.push_back(Seconds(start, BenchClock::now()));
    }
    SDL_DestroyTexture(texture);
    return Median(seconds);
}

// One run: the pass times of the passes drawn in the window (warm-up left out) into pass_seconds,
// then the frozen field's figures.
DrawFigures DrawOnce(const Scenario& scenario, int64_t pass, Platform& window, std::vector<double>& pass_seconds) {
    // Plays pass + 1 passes, so the run stops right after the heaviest pass and leaves its field
    // in place.
    BenchPlatform platform(ScenarioKeys(scenario), pass + 1);
    // For example, pass 500 gives first 440. A pass under 60 starts drawing in the window at pass
    // 0.
    int64_t first = std::max<int64_t>(0, pass - WINDOW_PASSES);
    platform.SetBeforePass([&](int64_t p) {
        if (p == first) platform.UseCanvas(&window);
    });
    DrawFigures figures;
    figures.pass = pass;
    // With pass 500, passes 450 to 500 are timed, 51 values. Each value runs from the pass's start
    // to the end of its callback.
    PlayScenario(scenario, platform, [&](int64_t p) {
        if (p >= first + WARM_UP_PASSES) pass_seconds.push_back(Seconds(platform.PassStart(), BenchClock::now()));
    });

    // The field is now frozen at the heaviest pass. DrawFrame draws through the current platform,
    // so the window must be set here and unset before it goes out of use.
    SetPlatform(&window);
    std::vector<double> draw, present, both;
    for (int i = 0; i < FROZEN_REPEATS; ++i) {
        BenchClock::time_point start = BenchClock::now();
        DrawFrame();
        BenchClock::time_point drawn = BenchClock::now();
        window.Present();
        BenchClock::time_point shown = BenchClock::now();
        draw.push_back(Seconds(start, drawn));
        present.push_back(Seconds(drawn, shown));
        both.push_back(Seconds(start, shown));
    }
    SetPlatform(nullptr);
    figures.draw_us = Median(draw) * 1e6;
    figures.present_us = Median(present) * 1e6;
    figures.draw_present_p99_us = Percentile(both, 99) * 1e6;
    figures.copy_us = MedianCopyTime(window) * 1e6;
    // For example, draw 300 µs, present 200 µs and copy 500 µs give 500 / 1000 = 0.5.
    figures.texture_vs_copy = (figures.draw_us + figures.present_us) /
                              (figures.draw_us + figures.present_us + figures.copy_us);
    return figures;
}

// One run of MeasureClock: the longest millisecond seen and how many were seen.
std::pair<double, int> LongestMillisecond(Platform& backend) {
    // A read gap under this counts as close. 1100 ms is a little over one second, so any
    // once-a-second step falls inside a run.
    constexpr auto kClose = std::chrono::microseconds(100);
    const BenchClock::time_point end = BenchClock::now() + std::chrono::milliseconds(1100);
    int value = backend.Clock();
    BenchClock::time_point read = BenchClock::now();
    BenchClock::time_point changed = read;
    bool start_seen = false;
    bool dense = true;
    double longest = 0;
    int measured = 0;
    while (read < end) {
        const int next = backend.Clock();
        const BenchClock::time_point now = BenchClock::now();
        dense = dense && now - read < kClose;
        // A value's duration counts only if three things hold. Its start was caught by a close
        // read, every read since was close, and the read that saw its end was close too.
        if (next != value) {
            if (start_seen && dense) {
                longest = std::max(longest, Seconds(changed, now) * 1e3);
                ++measured;
            }
            value = next;
            changed = now;
            // Whether the new value's start was caught closely. A change found after a long gap is
            // not measured, but its successor can still be.
            start_seen = now - read < kClose;
            dense = true;
        }
        read = now;
    }
    return {longest, measured};
}

PacingFigures PacingOnce(const Scenario& scenario, int64_t pass, int64_t frames, Platform& window) {
    PacingFigures figures;
    // Centres the frames on pass but keeps them between WARM_UP_PASSES and the scenario's end. The
    // max keeps the lower bound no higher than the upper one. For example, pass 1000, frames 600
    // and 1200 passes give clamp(700, 10, 600) = 600.
    figures.first_pass = std::clamp<int64_t>(pass - frames / 2, WARM_UP_PASSES,
                                             std::max<int64_t>(WARM_UP_PASSES, scenario.passes - frames));
    BenchPlatform platform(ScenarioKeys(scenario), figures.first_pass + frames);
    TimedBackend timed(window);
    double cpu_start = 0;
    double cpu_end = 0;
    std::vector<BenchClock::time_point> starts;
    std::vector<TimedBackend::FrameTimes> times;
    BenchClock::time_point end;
    // The window's first presents are slow (the X server sets up its side), and a player sees them
    // behind "Now Loading...": the run goes real time a little before the frames it counts.
    int64_t real_time_from = std::max<int64_t>(0, figures.first_pass - WARM_UP_PASSES);
    platform.SetBeforePass([&](int64_t p) {
        if (p == real_time_from) {
            platform.UseTimebase(&timed);
            platform.UseCanvas(&timed);
        }
        // CPU time is counted from just before the first counted pass, after the real-time
        // lead-in.
        if (p == figures.first_pass) cpu_start = CpuSeconds();
    });
    PlayScenario(scenario, platform, [&](int64_t p) {
        if (p < figures.first_pass) {
            // Drops the lead-in passes' times, so the first counted entry holds only its own
            // frame's times.
            timed.TakeFrameTimes();
            return;
        }
        starts.push_back(platform.PassStart());
        times.push_back(timed.TakeFrameTimes());
        end = BenchClock::now();
        cpu_end = CpuSeconds();
    });
    std::vector<double> intervals;
    std::vector<double> wakeups;
    // n frame starts give n - 1 intervals. The last frame's times are never used.
    for (size_t i = 1; i < starts.size(); ++i) {
        // The interval from the start of frame i - 1 holds that frame's present and its waits.
        double interval = Seconds(starts[i - 1], starts[i]) * 1e3;
        const TimedBackend::FrameTimes& frame = times[i - 1];
        intervals.push_back(interval);
        wakeups.push_back(frame.late_wakeup_ms);
        if (interval <= LATE_FRAME_MS) continue;
        figures.late_frames += 1;
        // One late frame can count under both causes, so late_by_present + late_by_wakeup may
        // exceed late_frames.
        if (frame.present_ms > SLOW_MS) figures.late_by_present += 1;
        if (frame.late_wakeup_ms > SLOW_MS) figures.late_by_wakeup += 1;
    }
    figures.frames = static_cast<int64_t>(starts.size());
    figures.median_ms = Median(intervals);
    figures.p99_ms = Percentile(intervals, 99);
    figures.max_ms = Maximum(intervals);
    figures.wakeup_p99_ms = Percentile(wakeups, 99);
    figures.wakeup_max_ms = Maximum(wakeups);
    double wall = starts.empty() ? 0 : Seconds(starts.front(), end);
    // For example, 1.2 s of CPU over 10 s of wall time gives 12. No counted frame gives 0.
    figures.cpu_percent = wall > 0 ? (cpu_end - cpu_start) / wall * 100 : 0;
    return figures;
}
}  // namespace

ClockFigures MeasureClock(int runs) {
    SdlBackend backend;
    std::vector<double> longest, measured;
    for (int i = 0; i < runs; ++i) {
        // Each run reads the backend's Clock for about 1.1 s. Counts are kept as doubles so Median
        // can take them.
        const auto [ms, count] = LongestMillisecond(backend);
        longest.push_back(ms);
        measured.push_back(count);
    }
    return {Median(longest), Median(measured)};
}

std::unique_ptr<Platform> OpenWindow() {
    std::unique_ptr<Platform> window = CreateSdlPlatform();
    // A failed Init gives null and drops the backend.
    if (!window->Init()) return nullptr;
    return window;
}

std::string RendererName(Platform& window) {
    auto* backend = dynamic_cast<SdlBackend*>(&window);
    SDL_RendererInfo info{};
    // "?" when the window is not an SdlBackend or the renderer query fails.
    if (backend == nullptr || SDL_GetRendererInfo(backend->Window().Renderer(), &info) != 0) return "?";
    return info.name;
}

DrawFigures MeasureDrawing(const Scenario& scenario, int64_t pass, Platform& window, int runs) {
    std::vector<DrawFigures> all;
    std::vector<std::vector<double>> series(runs);
    // Each run fills its own series with its window pass times. MedianSeries combines them into
    // per_pass.
    for (int i = 0; i < runs; ++i) all.push_back(DrawOnce(scenario, pass, window, series[i]));
    std::vector<double> per_pass = MedianSeries(series);
    // The field is passed as a pointer to member, so one lambda gives each double figure's median
    // across the runs.
    auto median = [&](double DrawFigures::*field) {
        std::vector<double> values;
        for (const DrawFigures& f : all) values.push_back(f.*field);
        return Median(values);
    };
    // pass comes from the first run, the same in every run. pass_at_peak_us is the last entry,
    // which is the heaviest pass itself.
    DrawFigures figures = all.front();
    figures.pass_max_us = Maximum(per_pass) * 1e6;
    figures.pass_at_peak_us = per_pass.empty() ? 0 : per_pass.back() * 1e6;
    figures.draw_us = median(&DrawFigures::draw_us);
    figures.present_us = median(&DrawFigures::present_us);
    figures.draw_present_p99_us = median(&DrawFigures::draw_present_p99_us);
    figures.copy_us = median(&DrawFigures::copy_us);
    figures.texture_vs_copy = median(&DrawFigures::texture_vs_copy);
    return figures;
}

PacingFigures MeasurePacing(const Scenario& scenario, int64_t pass, int64_t frames, Platform& window, int runs) {
    std::vector<PacingFigures> all;
    for (int i = 0; i < runs; ++i) all.push_back(PacingOnce(scenario, pass, frames, window));
    auto median = [&](double PacingFigures::*field) {
        std::vector<double> values;
        for (const PacingFigures& f : all) values.push_back(f.*field);
        return Median(values);
    };
    // first_pass, frames and the three late counts are the first run's own, not medians.
    PacingFigures figures = all.front();
    figures.median_ms = median(&PacingFigures::median_ms);
    figures.p99_ms = median(&PacingFigures::p99_ms);
    figures.max_ms = median(&PacingFigures::max_ms);
    figures.cpu_percent = median(&PacingFigures::cpu_percent);
    figures.wakeup_p99_ms = median(&PacingFigures::wakeup_p99_ms);
    figures.wakeup_max_ms = median(&PacingFigures::wakeup_max_ms);
    return figures;
}
