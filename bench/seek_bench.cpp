// Seeking figures: a ten-minute session of the heaviest field is recorded in process, then opened
// in the viewer and sought through; every seek lands just after a digest check and is checked
// against it, so a fast but wrong seek fails the figure.
#include "bench/seek_bench.h"

#include <algorithm>
#include <vector>

#include "bench/bench_platform.h"
#include "bench/scenarios.h"
#include "bench/stats.h"
#include "platform/headless.h"
#include "run/records/replay.h"
#include "run/records/replay_viewer.h"
#include "shell/state.h"
#include "run/state/trace.h"
#include "shell/game.h"
#include "world/high_scores.h"
#include "world/random.h"

namespace {
constexpr int64_t SESSION_PASSES = 600 * 1000 / 17;  // ten minutes at one pass every 17 ms
constexpr int SEEKS = 40;

// The heaviest field there is: stage 5's demonstration behind the menu, over and over.
Scenario HeavySession() {
    Scenario demo = DemoScenario(5);
    demo.name = "session_10min";
    demo.passes = SESSION_PASSES;
    return demo;
}

bool Record(Replay& replay, std::string& error) {
    const Scenario session = HeavySession();
    BenchPlatform platform(ScenarioKeys(session), session.passes);
    ReplayRecorder recorder;
    platform.RecordInto(&recorder);
    PlayScenario(session, platform, [&](int64_t pass) {
        if ((pass + 1) % REPLAY_CHECK_INTERVAL == 0) recorder.RecordCheck(pass, StateDigest());
    });
    return ParseReplay(recorder.Text(session.seed, session.passes), replay, error);
}

double Ms(BenchClock::time_point from) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - from).count();
}
}  // namespace

SeekFigures MeasureSeeking(int runs) {
    SeekFigures figures;
    Replay replay;
    if (!Record(replay, figures.error)) return figures;
    figures.passes = replay.passes;
    std::vector<double> opens, seeks;
    for (int run = 0; run < runs; ++run) {
        ResetGameGlobals();
        SetHighScoreSaving(false);
        SetSeedOverride(replay.seed);
        HeadlessPlatform headless;
        SetPlatform(&headless);
        InitGame();
        ReplayViewer viewer;
        BenchClock::time_point start = BenchClock::now();
        bool opened = viewer.Open(replay, figures.error);
        opens.push_back(Ms(start));
        if (!opened || viewer.desync_pass() >= 0) {
            if (opened) figures.error = "desync at pass " + std::to_string(viewer.desync_pass());
            SetPlatform(nullptr);
            return figures;
        }
        figures.keyframes = viewer.keyframe_count();
        figures.keyframe_mb = static_cast<double>(viewer.keyframe_bytes()) / 1e6;
        for (int k = 0; k < SEEKS; ++k) {
            // Spread over the session in an order that jumps both ways.
            const size_t check = static_cast<size_t>(k * 7919 + run * 104729) % replay.checks.size();
            const int64_t pass = replay.checks[check].pass + 1;
            start = BenchClock::now();
            viewer.Seek(pass);
            seeks.push_back(Ms(start));
            if (StateDigest() != replay.checks[check].digest) {
                figures.error = "a seek to pass " + std::to_string(pass) + " landed on another state";
                viewer.Close();
                SetPlatform(nullptr);
                return figures;
            }
        }
        viewer.Close();
        SetPlatform(nullptr);
    }
    figures.ok = true;
    figures.open_ms = Median(opens);
    figures.seek_median_ms = Median(seeks);
    figures.seek_max_ms = Maximum(seeks);
    return figures;
}
