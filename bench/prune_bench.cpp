// Ends of runs timed in a folder of thousands of kept runs, the newest of them dated in the future
// (a clock that ran ahead): each end writes its file and prunes the oldest.
#include "bench/prune_bench.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/stats.h"
#include "platform/headless.h"
#include "run/records/replay_store.h"
#include "shell/state.h"
#include "run/records/run_replay.h"
#include "run/state/snapshot.h"
#include "shell/game.h"

namespace {
using BenchClock = std::chrono::steady_clock;
}

PruneFigures MeasurePruning(int runs, int kept) {
    PruneFigures figures;
    figures.kept = kept;
    const std::string folder = (std::filesystem::temp_directory_path() / "vandrel_prune_bench").string();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    ResetGameGlobals();
    HeadlessPlatform machine;
    SetPlatform(&machine);
    InitGame();
    // One short run's file, under thousands of the game's own names.
    RunInfo info;
    info.game_version = GAME_VERSION;
    info.passes = 1;
    info.date = "2026-01-01T00:00:00Z";
    info.start = TakeSnapshot(0);
    const std::string text = RunReplayText(info, 1, "# check 1 0\n", 2);
    for (int i = 0; i < kept; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/%04d%04d-000000-000_stage0_score0.vreplay", i < kept / 2 ? 2026 : 2999,
                      1000 + i);
        std::FILE* file = std::fopen((folder + name).c_str(), "w");
        if (file == nullptr) {
            figures.error = "cannot write in " + folder;
            SetPlatform(nullptr);
            return figures;
        }
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    RunKeeper keeper(folder, kept);
    std::vector<double> ends;
    for (int run = 0; run < runs; ++run) {
        game_state = STATE_PLAY;
        keeper.AfterPass(2 * run);
        game_state = STATE_MENU;
        const BenchClock::time_point start = BenchClock::now();
        keeper.AfterPass(2 * run + 1);
        ends.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - start).count());
    }
    SetPlatform(nullptr);
    ResetGameGlobals();
    // Each end wrote one file and deleted the oldest; every run of this session is still there.
    size_t left = 0;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++left;
    bool all_written_kept = keeper.written().size() == static_cast<size_t>(runs);
    for (const std::string& path : keeper.written()) all_written_kept = all_written_kept && std::filesystem::exists(path);
    std::filesystem::remove_all(folder, ec);
    if (!all_written_kept || left != static_cast<size_t>(kept)) {
        figures.error = "the folder holds " + std::to_string(left) + " files after " + std::to_string(runs) + " runs";
        return figures;
    }
    figures.ok = true;
    figures.median_ms = Median(ends);
    figures.slowest_ms = Maximum(ends);
    return figures;
}
