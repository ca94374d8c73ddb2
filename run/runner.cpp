// Wires the command line to the game: backends, key scripts, traces, dumps and replays.
#include "run/runner.h"

#include <algorithm>
#include <cinttypes>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/text_file.h"
#include "enemy/stage_table.h"
#include "platform/headless.h"
#include "run/frontend.h"
#include "run/replay_browser.h"
#include "run/replay_screen.h"
#include "run/replay_store.h"
#include "run/replay_viewer.h"
#include "run/reset_globals.h"
#include "run/snapshot.h"
#include "run/key_script.h"
#include "run/options.h"
#include "run/places.h"
#include "run/replay.h"
#include "run/run_platform.h"
#include "run/trace.h"
#include "shell/game.h"
#include "shell/high_scores.h"
#include "shell/random.h"
#include "shell/sound.h"
#include "run/settings.h"

namespace {
constexpr size_t MAX_SCRIPT_BYTES = size_t(256) << 20;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_NO_WINDOW = -1;
constexpr int EXIT_DESYNC = 1;
const char* const SCREENSHOT_FOLDER = "screenshots";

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

// What a run plays from instead of the keyboard: a key script, or a replay with its own keys.
struct RunInputs {
    bool scripted = false;
    KeyScript script;
    bool playback = false;
    // Watched in the window or taken over: through the viewer, which seeks by keyframes, not the
    // script.
    bool viewing = false;
    Replay replay;
};

bool ReadInputs(const Options& options, RunInputs& inputs, std::string& error) {
    std::string text;
    if (!options.input.empty()) {
        if (!ReadWholeFile(options.input, MAX_SCRIPT_BYTES, text, error)) return false;
        if (!ParseKeyScript(text, inputs.script, error)) {
            error = options.input + ": " + error;
            return false;
        }
        inputs.scripted = true;
    }
    if (!options.replay.empty()) {
        if (!ReadWholeFile(options.replay, MAX_SCRIPT_BYTES, text, error)) return false;
        if (!ParseReplay(text, inputs.replay, error)) {
            error = options.replay + ": " + error;
            return false;
        }
        if (inputs.replay.format == RUN_REPLAY_FORMAT) {
            // Checked before any window opens: a snapshot that cannot be restored is not a replay.
            int64_t ignored = 0;
            if (!RestoreSnapshot(inputs.replay.run.start, ignored, error)) {
                error = options.replay + ": " + error;
                return false;
            }
            ResetGameGlobals();
        }
        const std::string warning = ReplayWarning(inputs.replay);
        if (!warning.empty()) std::fprintf(stderr, "vandrel: %s: %s\n", options.replay.c_str(), warning.c_str());
        inputs.playback = true;
        inputs.viewing = options.has_take_over || !options.headless;
        if (!inputs.viewing) {
            inputs.script = inputs.replay.keys;
            inputs.scripted = true;
        }
    }
    return true;
}

// The trace's destination: nothing, standard output or a file, closed once however the run ends.
class TraceOutput {
public:
    TraceOutput() = default;
    TraceOutput(const TraceOutput&) = delete;
    TraceOutput& operator=(const TraceOutput&) = delete;
    ~TraceOutput() {
        if (file_ == stdout) std::fflush(stdout);
        if (file_ != nullptr && file_ != stdout) std::fclose(file_);
    }

    // target "" for none, "-" for standard output. False when the file cannot be created.
    bool Open(const std::string& target) {
        if (target.empty()) return true;
        file_ = target == "-" ? stdout : std::fopen(target.c_str(), "w");
        return file_ != nullptr;
    }
    void WriteLine(int64_t pass) {
        if (file_ == nullptr) return;
        std::string line = TraceLine(pass);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), file_);
    }
    bool ToStandardOutput() const { return file_ == stdout; }
    // Before a dump on standard error, so the two stay in order when they share a terminal.
    void Flush() {
        if (file_ != nullptr) std::fflush(file_);
    }

private:
    FILE* file_ = nullptr;
};

// Keys, the pass limit, the seed and score saving, for a playback or a recorded run.
void PrepareRun(const Options& options, RunInputs& inputs, RunPlatform& run, ReplayRecorder& recorder) {
    if (inputs.scripted) run.UseScript(std::move(inputs.script));
    if (options.has_frames) run.LimitPasses(options.frames);
    if (inputs.playback) {
        const Replay& replay = inputs.replay;
        SetSeedOverride(replay.seed);
        SetHighScoreSaving(false);
        if (!inputs.viewing && replay.passes >= 0 && (!options.has_frames || replay.passes < options.frames)) {
            run.LimitPasses(replay.passes);
        }
    } else {
        if (options.has_seed) SetSeedOverride(options.seed);
        run.RecordInto(&recorder);
    }
}

// A run replay starts from its snapshot and must end where its header says.
void PlayRunReplay(const Options& options, const Replay& replay, RunPlatform& run, ReplayChecker& checker) {
    InitGame();
    int64_t start_pass = 0;
    std::string error;
    RestoreSnapshot(replay.run.start, start_pass, error);  // checked when the replay was read
    run.StartAt(start_pass + 1);
    RunMainLoop(start_pass + 1);
    SaveHighScores();
    const bool whole = !options.has_frames || options.frames >= replay.passes;
    if (whole && (score != replay.run.score || run.passes() != replay.passes)) checker.FailAtEnd(run.passes() - 1);
}

void PrintHighScores() {
    std::fprintf(stderr, "high_scores");
    for (int value : high_scores) std::fprintf(stderr, " %d", value);
    std::fprintf(stderr, "\n");
}

// One line a stage: its number, its length in passes and its name.
void ListStages() {
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        std::printf("%d %d %s\n", stage, stage_length[stage], stage_names[stage]);
    }
}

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

namespace {
// Points the game at its data and the player's files, by the rule in places.h.
bool FindAndUsePlaces(const Options& options, Places& places, std::string& error) {
    if (!FindPlaces(ExecutablePath(), options.data_dir, std::getenv, AccountHome(), places, error)) return false;
    SetDataFolder(places.data);
    SetHighScoreFile(InFolder(places.user_data, HIGH_SCORE_FILE));
    return true;
}

// Where every run is kept, "" for nowhere: headless runs keep theirs only in a data folder named
// on the command line or in the environment, so tests and bots leave no files behind.
std::string KeptRunsFolder(const Places& places, const Options& options) {
    const char* named = std::getenv("VANDREL_DATA_DIR");
    const bool data_dir_named = !options.data_dir.empty() || (named != nullptr && *named != '\0');
    return options.headless && !data_dir_named ? "" : ReplayFolder(places.user_data);
}

// A run that records keeps scores and a replay; the window keeps settings and screenshots even
// while it plays a replay back. A headless playback writes nothing, so it makes no folder.
void MakeFolders(const Places& places, const Options& options, bool playback) {
    std::string error;
    if ((!playback || !options.headless) && !MakePrivateFolder(places.user_data, error)) {
        std::fprintf(stderr, "vandrel: %s; scores, replays and screenshots cannot be kept\n", error.c_str());
    }
    if (!options.headless && !MakePrivateFolder(places.config, error)) {
        std::fprintf(stderr, "vandrel: %s; settings cannot be kept\n", error.c_str());
    }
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
    if (options.list_stages) {
        ListStages();
        return 0;
    }
    if (options.version) {
        std::puts("vandrel " VANDREL_VERSION);
        return 0;
    }
    Places places;
    if (!FindAndUsePlaces(options, places, error)) return Fail(error);
    RunInputs inputs;
    if (!ReadInputs(options, inputs, error)) return Fail(error);
    if (!options.headless && !window_factory) return Fail("this build has no window; use --headless");
    TraceOutput trace;
    if (!trace.Open(options.trace)) return Fail("cannot write the trace to " + options.trace);

    // Only the window reads settings.ini: the headless runner plays the same under any settings.
    std::unique_ptr<Platform> backend =
        options.headless ? std::unique_ptr<Platform>(std::make_unique<HeadlessPlatform>())
                         : std::make_unique<Frontend>(window_factory(), InFolder(places.config, SettingsPath()),
                                                      InFolder(places.user_data, SCREENSHOT_FOLDER),
                                                      options.fullscreen);
    // The replay screens read their own keys from the window itself.
    Frontend* frontend = options.headless ? nullptr : static_cast<Frontend*>(backend.get());
    Platform& screens = frontend == nullptr ? *backend : frontend->window();
    RunPlatform run(std::move(backend));
    if (!run.Init()) return EXIT_NO_WINDOW;
    SetPlatform(&run);
    ReplayRecorder recorder;
    const bool playback = inputs.playback;
    const bool viewing = inputs.viewing;
    const Replay& replay = inputs.replay;
    MakeFolders(places, options, playback && !viewing);
    PrepareRun(options, inputs, run, recorder);
    // The window keeps as many runs as settings.ini says; headless runs ignore the file.
    const int kept = frontend == nullptr ? DEFAULT_REPLAYS_KEPT : frontend->settings().replays_kept;
    RunKeeper keeper(playback && !viewing ? "" : KeptRunsFolder(places, options), kept);
    ReplayChecker checker(replay.checks);

    // The browser opens between passes from the menu of a game played at the keyboard. After a
    // take-over the session no longer follows from its seed: its replay stops there.
    const bool can_browse = !options.headless && !playback && !inputs.scripted;
    bool practice = false;
    int64_t session_end = -1;
    int own_scores[STAGE_COUNT] = {};

    const std::function<void(int64_t)> hook = [&](int64_t pass) {
        if (practice && game_state == STATE_MENU) {
            std::copy(own_scores, own_scores + STAGE_COUNT, high_scores);
            SetHighScoreSaving(true);
            practice = false;
        }
        trace.WriteLine(pass);
        if (options.has_dump && pass == options.dump) {
            trace.Flush();
            DumpObjects(stderr);
        }
        if (playback && !viewing && !checker.Check(pass) && options.headless) run.LimitPasses(pass + 1);
        if (!playback && session_end < 0 && (pass + 1) % REPLAY_CHECK_INTERVAL == 0) {
            recorder.RecordCheck(pass, StateDigest());
        }
        if (!playback || viewing) keeper.AfterPass(pass);
    };
    SetPassHook(hook);
    run.SetBeforePass([&](int64_t) {
        if (!can_browse || !frontend->TakeReplaysWanted() || game_state != STATE_MENU) return;
        std::copy(high_scores, high_scores + STAGE_COUNT, own_scores);
        SetPlatform(&screens);
        TakeOver taken = BrowseReplays(screens, ReplayFolder(places.user_data));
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
        PlayRunReplay(options, replay, run, checker);
    } else {
        GameMain();
    }
    SetPassHook(nullptr);
    if (!playback) keeper.Finish(run.passes() - 1);

    if (options.headless) PrintHighScores();
    const int64_t recorded = session_end >= 0 ? session_end : run.passes();
    if (!playback && !WriteReplayFile(InFolder(places.user_data, REPLAY_FILE), recorder.Text(LastSeed(), recorded), error)) {
        std::fprintf(stderr, "vandrel: %s\n", error.c_str());
    }
    run.Shutdown();
    SetPlatform(nullptr);
    if (playback && !viewing && options.headless && !checker.desynced()) {
        ReportVerified(replay, run.passes(), trace.ToStandardOutput() ? stderr : stdout);
    }
    return playback && checker.desynced() && (options.headless || viewing) ? EXIT_DESYNC : 0;
}
