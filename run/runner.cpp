// Wires the command line to the game: backends, key scripts, traces, dumps and replays.
#include "run/runner.h"

#include <algorithm>
#include <cinttypes>
#include <functional>
#include <cstdio>
#include <string>

#include "platform/headless.h"
#include "run/frontend.h"
#include "run/replay_browser.h"
#include "run/replay_screen.h"
#include "run/replay_store.h"
#include "run/replay_viewer.h"
#include "run/snapshot.h"
#include "shell/game.h"
#include "shell/high_scores.h"
#include "run/key_script.h"
#include "run/options.h"
#include "shell/random.h"
#include "run/replay.h"
#include "run/run_platform.h"
#include "run/trace.h"
#include "shell/settings.h"

namespace {
constexpr size_t MAX_SCRIPT_BYTES = size_t(256) << 20;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_NO_WINDOW = -1;
constexpr int EXIT_DESYNC = 1;

int Fail(const std::string& message) {
    std::fprintf(stderr, "vandrel: %s\n", message.c_str());
    return EXIT_USAGE;
}

// Checks a played-back run against the digests recorded with it.
class ReplayChecker {
public:
    explicit ReplayChecker(const std::vector<ReplayCheck>& checks) : checks_(checks) {}

    // False at the first digest that differs.
    bool Check(int64_t pass) {
        if (desynced_ || next_ >= checks_.size() || checks_[next_].pass != pass) return true;
        if (checks_[next_++].digest == StateDigest()) return true;
        desynced_ = true;
        std::fprintf(stderr, "replay desync at pass %" PRId64 "\n", pass);
        return false;
    }
    bool desynced() const { return desynced_; }
    // A run that followed every check but did not end as its header says.
    void FailAtEnd(int64_t pass) {
        if (desynced_) return;
        desynced_ = true;
        std::fprintf(stderr, "replay desync at pass %" PRId64 "\n", pass);
    }

private:
    const std::vector<ReplayCheck>& checks_;
    size_t next_ = 0;
    bool desynced_ = false;
};
// A run replay also says how its run ended; a session replay is described by where it stopped.
void ReportVerified(const Replay& replay, int64_t passes, FILE* out) {
    bool run = replay.format == RUN_REPLAY_FORMAT;
    std::fprintf(out, "replay ok: stage %d, score %d, %" PRId64 " passes\n", run ? replay.run.stage : stage_index,
                 run ? replay.run.score : score, run ? replay.run.passes : passes);
}
// Shows the replay in the window, or seeks straight to --take-over headless. When the player takes
// over, the run goes on from there as a practice run with the player's own best scores, none of
// which it can beat; otherwise the session ends. Either way the runner's loop goes on from
// run.passes(), which the window closed at once when nobody took over.
void WatchAndTakeOver(const Options& options, const Replay& replay, RunPlatform& run, Platform& screens,
                      RunKeeper& keeper, ReplayChecker& checker) {
    int own_scores[STAGE_COUNT];
    std::copy(high_scores, high_scores + STAGE_COUNT, own_scores);
    ReplayViewer viewer;
    std::string error;
    viewer.Open(replay, error);  // the start snapshot was checked before the window opened
    bool take_over = true;
    if (options.headless) {
        viewer.Seek(options.take_over + 1);
    } else {
        take_over = WatchReplay(viewer, screens, options.has_take_over ? options.take_over + 1 : -1);
    }
    const int64_t last = viewer.next_pass() - 1;
    if (viewer.desync_pass() >= 0 && viewer.desync_pass() <= last) checker.FailAtEnd(viewer.desync_pass());
    viewer.Close();
    std::copy(own_scores, own_scores + STAGE_COUNT, high_scores);
    run.StartAt(last + 1);
    if (!take_over) {
        run.LimitPasses(last + 1);
        return;
    }
    keeper.StartPractice(last, options.replay, last);
    if (options.has_frames) run.LimitPasses(last + 1 + options.frames);
}
}  // namespace

int RunVandrel(int argc, const char* const* argv, const WindowFactory& window_factory) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "vandrel: %s\n%s", error.c_str(), USAGE);
        return EXIT_USAGE;
    }
    if (options.help) {
        std::fputs(USAGE, stdout);
        return 0;
    }

    KeyScript script;
    bool scripted = false;
    if (!options.input.empty()) {
        std::string text;
        if (!ReadTextFile(options.input, MAX_SCRIPT_BYTES, text, error)) return Fail(error);
        if (!ParseKeyScript(text, script, error)) return Fail(options.input + ": " + error);
        scripted = true;
    }
    Replay replay;
    bool playback = !options.replay.empty();
    // Watched in the window or taken over: through the viewer, which seeks by keyframes.
    bool viewing = playback && (options.has_take_over || !options.headless);
    if (playback) {
        std::string text;
        if (!ReadTextFile(options.replay, MAX_SCRIPT_BYTES, text, error)) return Fail(error);
        if (!ParseReplay(text, replay, error)) return Fail(options.replay + ": " + error);
        if (replay.format == RUN_REPLAY_FORMAT) {
            // Checked before any window opens: a snapshot that cannot be restored is not a replay.
            int64_t ignored = 0;
            if (!RestoreSnapshot(replay.run.start, ignored, error)) return Fail(options.replay + ": " + error);
            ResetGameGlobals();
        }
        const std::string warning = ReplayWarning(replay);
        if (!warning.empty()) std::fprintf(stderr, "vandrel: %s: %s\n", options.replay.c_str(), warning.c_str());
        if (!viewing) {
            script = replay.keys;
            scripted = true;
        }
    }
    if (!options.headless && !window_factory) return Fail("this build has no window; use --headless");

    FILE* trace = nullptr;
    if (!options.trace.empty()) {
        trace = options.trace == "-" ? stdout : std::fopen(options.trace.c_str(), "w");
        if (trace == nullptr) return Fail("cannot write the trace to " + options.trace);
    }

    // Only the window reads settings.ini: the headless runner plays the same under any settings.
    std::unique_ptr<Platform> backend =
        options.headless ? std::unique_ptr<Platform>(new HeadlessPlatform())
                         : std::make_unique<Frontend>(window_factory(), SettingsPath(), options.fullscreen);
    // The replay screens read their own keys from the window itself.
    Frontend* frontend = options.headless ? nullptr : static_cast<Frontend*>(backend.get());
    Platform& screens = frontend == nullptr ? *backend : frontend->window();
    RunPlatform run(std::move(backend));
    if (!run.Init()) {
        if (trace != nullptr && trace != stdout) std::fclose(trace);
        return EXIT_NO_WINDOW;
    }
    SetPlatform(&run);

    if (scripted) run.UseScript(std::move(script));
    if (options.has_frames) run.LimitPasses(options.frames);
    if (playback) {
        SetSeedOverride(replay.seed);
        SetHighScoreSaving(false);
        if (!viewing && replay.passes >= 0 && (!options.has_frames || replay.passes < options.frames)) {
            run.LimitPasses(replay.passes);
        }
    } else if (options.has_seed) {
        SetSeedOverride(options.seed);
    }
    ReplayRecorder recorder;
    if (!playback) run.RecordInto(&recorder);
    RunKeeper keeper(playback && !viewing ? "" : ReplayFolder(options.headless), DEFAULT_REPLAYS_KEPT);
    ReplayChecker checker(replay.checks);

    // The browser opens between passes from the menu of a game played at the keyboard. After a
    // take-over the session no longer follows from its seed: its replay stops there.
    const bool can_browse = !options.headless && !playback && !scripted;
    bool practice = false;
    int64_t session_end = -1;
    int own_scores[STAGE_COUNT] = {};

    const std::function<void(int64_t)> hook = [&](int64_t pass) {
        if (practice && game_state == STATE_MENU) {
            std::copy(own_scores, own_scores + STAGE_COUNT, high_scores);
            SetHighScoreSaving(true);
            practice = false;
        }
        if (trace != nullptr) {
            std::string line = TraceLine(pass);
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), trace);
        }
        if (options.has_dump && pass == options.dump) {
            if (trace != nullptr) std::fflush(trace);
            DumpObjects(stderr);
        }
        if (playback && !viewing && !checker.Check(pass) && options.headless) run.LimitPasses(pass + 1);
        if (!playback && session_end < 0 && (pass + 1) % REPLAY_CHECK_INTERVAL == 0) {
            recorder.RecordCheck(pass, StateDigest());
        }
        if (!playback || viewing) keeper.AfterPass(pass);
    };
    SetPassHook(hook);
    run.SetBetweenPasses([&] {
        if (!can_browse || !frontend->TakeReplaysWanted() || game_state != STATE_MENU) return;
        std::copy(high_scores, high_scores + STAGE_COUNT, own_scores);
        SetPlatform(&screens);
        TakeOver taken = BrowseReplays(screens, ReplayFolder(false));
        SetPlatform(&run);
        SetPassHook(hook);
        if (!taken.taken) return;
        std::copy(own_scores, own_scores + STAGE_COUNT, high_scores);
        SetHighScoreSaving(false);
        practice = true;
        keeper.StartPractice(run.passes() - 1, taken.source, taken.pass);
        if (session_end < 0) session_end = run.passes();
        run.RecordInto(nullptr);
    });
    if (viewing) {
        InitGame();
        WatchAndTakeOver(options, replay, run, screens, keeper, checker);
        SetPassHook(hook);
        RunMainLoop(run.passes());
        keeper.Finish(run.passes() - 1);
    } else if (playback && replay.format == RUN_REPLAY_FORMAT) {
        InitGame();
        int64_t start_pass = 0;
        RestoreSnapshot(replay.run.start, start_pass, error);
        run.StartAt(start_pass + 1);
        RunMainLoop(start_pass + 1);
        SaveHighScores();
        bool whole = !options.has_frames || options.frames >= replay.passes;
        if (whole && (score != replay.run.score || run.passes() != replay.passes)) checker.FailAtEnd(run.passes() - 1);
    } else {
        GameMain();
    }
    SetPassHook(nullptr);
    if (!playback) keeper.Finish(run.passes() - 1);

    if (options.headless) {
        std::fprintf(stderr, "high_scores");
        for (int value : high_scores) std::fprintf(stderr, " %d", value);
        std::fprintf(stderr, "\n");
    }
    if (!playback && !WriteReplayFile(REPLAY_FILE, recorder.Text(LastSeed(), session_end >= 0 ? session_end : run.passes()), error)) {
        std::fprintf(stderr, "vandrel: %s\n", error.c_str());
    }
    if (trace != nullptr && trace != stdout) std::fclose(trace);
    if (trace == stdout) std::fflush(stdout);
    run.Shutdown();
    SetPlatform(nullptr);
    if (playback && !viewing && options.headless && !checker.desynced()) {
        ReportVerified(replay, run.passes(), trace == stdout ? stderr : stdout);
    }
    return playback && checker.desynced() && (options.headless || viewing) ? EXIT_DESYNC : 0;
}
