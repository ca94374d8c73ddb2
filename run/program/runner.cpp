// Wires the command line to the game: backends, key scripts, traces, dumps and replays.
#include "run/program/runner.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "core/process_text.h"
#include "core/standard_fds.h"
#include "core/stop_signal.h"
#include "core/text_file.h"
#include "world/stage_table.h"
#include "platform/headless.h"
#include "run/screens/frontend.h"
#include "run/screens/replay_browser.h"
#include "world/keys.h"
#include "run/screens/replay_screen.h"
#include "run/records/replay_store.h"
#include "run/records/replay_viewer.h"
#include "shell/state.h"
#include "run/state/snapshot.h"
#include "run/records/key_script.h"
#include "run/setup/options.h"
#include "platform/places.h"
#include "run/practice/practice.h"
#include "run/practice/practice_rewind.h"
#include "run/screens/practice_screen.h"
#include "run/records/replay.h"
#include "run/records/run_platform.h"
#include "run/state/trace.h"
#include "shell/game.h"
#include "world/high_scores.h"
#include "world/random.h"
#include "world/practice.h"
#include "world/sound.h"
#include "run/setup/settings.h"
#if VANDREL_ONLINE
#include "run/online/submit_run.h"
#endif

namespace {
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_NO_WINDOW = -1;
constexpr int EXIT_DESYNC = 1;
constexpr int EXIT_TRACE_LOST = 1;
constexpr int EXIT_SIGNALLED = 128;  // plus the signal's number, as a shell reports it
constexpr int EXIT_DISPLAY_LOST = 1;
// Enough for the window, its sound and fonts, and a save's lock, temporary file and directory.
constexpr int MIN_FREE_DESCRIPTORS = 16;

// What is left to do when the display dies in the middle of a pass: set while a run is on.
std::function<void()> finish_after_display_lost;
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

// Both files are read line by line within the script limits, so a pipe will do as well as a file.
bool ReadInputs(const Options& options, RunInputs& inputs, std::string& error) {
    try {
        if (!options.input.empty()) {
            if (!ReadKeyScriptFile(options.input, inputs.script, error)) return false;
            inputs.scripted = true;
        }
        if (!options.replay.empty()) {
            if (!ReadReplayFile(options.replay, inputs.replay, error)) return false;
            if (IsRunReplayFormat(inputs.replay.format)) {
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
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read " + (options.replay.empty() ? options.input : options.replay);
        return false;
    }
    return true;
}

// The trace's destination: nothing, standard output or a file, closed once however the run ends.
// A trace with a hole is no trace: the first line that cannot be written is remembered as a fault.
class TraceOutput {
public:
    TraceOutput() = default;
    TraceOutput(const TraceOutput&) = delete;
    TraceOutput& operator=(const TraceOutput&) = delete;
    ~TraceOutput() { Close(); }

    // target "" for none, "-" for standard output. False with error set when the file cannot be
    // created.
    bool Open(const std::string& target, std::string& error) {
        if (target.empty()) return true;
        name_ = target == "-" ? "standard output" : target;
        file_ = target == "-" ? stdout : OpenStream(target, "wb");
        if (file_ == nullptr) error = "cannot write the trace to " + target + ": " + std::strerror(errno);
        return file_ != nullptr;
    }
    // False once a line could not be written; nothing more is written after it.
    bool WriteLine(int64_t pass) {
        if (file_ == nullptr || errno_ != 0) return errno_ == 0;
        std::string line = TraceLine(pass);
        line += '\n';
        if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) errno_ = errno != 0 ? errno : EIO;
        return errno_ == 0;
    }
    bool ToStandardOutput() const { return file_ == stdout; }
    // Before a dump on standard error, so the two stay in order when they share a terminal, and
    // before the process ends without unwinding.
    void Flush() {
        if (file_ != nullptr) std::fflush(file_);
    }
    // Flushes and closes; false with error naming the trace when any of it was not written.
    bool Close(std::string* error = nullptr) {
        if (file_ != nullptr) {
            errno = 0;
            const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
            if (!flushed && errno_ == 0) errno_ = errno != 0 ? errno : EIO;
            if (file_ != stdout && std::fclose(file_) != 0 && errno_ == 0) errno_ = errno != 0 ? errno : EIO;
            file_ = nullptr;
        }
        if (errno_ != 0 && error != nullptr) *error = "cannot write the trace to " + name_ + ": " + std::strerror(errno_);
        return errno_ == 0;
    }

private:
    FILE* file_ = nullptr;
    std::string name_;
    int errno_ = 0;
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

// A run replay starts from its snapshot and must end where its header says. A practice run's
// rewinds are played back through `rewinds`, made here once the start stands.
void PlayRunReplay(const Options& options, const Replay& replay, RunPlatform& run, ReplayChecker& checker,
                   std::unique_ptr<RewindPlayback>& rewinds) {
    InitGame();
    int64_t start_pass = 0;
    std::string error;
    RestoreSnapshot(replay.run.start, start_pass, error);  // checked when the replay was read
    // A practice run's assists are part of what it played: invincibility changes what passes do.
    if (replay.run.has_assists) practice_invincible = replay.run.assists.invincible;
    if (!replay.rewinds.empty()) rewinds = std::make_unique<RewindPlayback>(replay.rewinds, start_pass + 1);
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
    bool run = IsRunReplayFormat(replay.format);
    std::fprintf(out, "replay ok: stage %d, score %d, %" PRId64 " passes\n", run ? replay.run.stage : stage_index,
                 run ? replay.run.score : score, run ? replay.run.passes : passes);
}
// Shows the replay in the window, or seeks straight to --take-over headless. Returns the pass the
// player took over after, or -1 when nobody did: then the session ends. Either way the runner's
// loop goes on from run.passes(), which the window closed at once when nobody took over.
int64_t WatchAndTakeOver(const Options& options, const Replay& replay, RunPlatform& run, Platform& screens,
                         ReplayChecker& checker) {
    ReplayViewer viewer;
    std::string error;
    // The start snapshot was checked before the window opened: only a stop can fail it here.
    const OpenProgress progress =
        options.headless ? OpenProgress([](double) { return StopSignal() == 0; }) : WindowOpenProgress(screens);
    bool take_over = viewer.Open(replay, error, progress);
    if (!take_over) {
        // Nothing was shown: the session ends where it stands.
        viewer.Close();
        run.StartAt(run.passes());
        run.LimitPasses(run.passes());
        return -1;
    }
    if (options.headless) {
        viewer.Seek(options.take_over + 1);
    } else {
        take_over = WatchReplay(viewer, screens, options.has_take_over ? options.take_over + 1 : -1);
    }
    const int64_t last = viewer.next_pass() - 1;
    if (viewer.desync_pass() >= 0 && viewer.desync_pass() <= last) checker.FailAtEnd(viewer.desync_pass());
    viewer.Close();
    run.StartAt(last + 1);
    if (!take_over) {
        run.LimitPasses(last + 1);
        return -1;
    }
    if (options.has_frames) run.LimitPasses(last + 1 + options.frames);
    return last;
}
}  // namespace

namespace {
// Points the game at its data and the player's files, by the rule in places.h.
bool FindAndUsePlaces(const Options& options, Places& places, std::string& error) {
    if (!FindPlaces(ExecutablePath(), options.data_dir, EnvironmentValue, AccountHome(), places, error)) return false;
    SetDataFolder(places.data);
    SetHighScoreFile(InFolder(places.user_data, HIGH_SCORE_FILE));
    return true;
}

// Where every run is kept, "" for nowhere: headless runs keep theirs only in a data folder named
// on the command line or in the environment, so tests and bots leave no files behind.
std::string KeptRunsFolder(const Places& places, const Options& options) {
    const char* named = EnvironmentValue("VANDREL_DATA_DIR");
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
    if (!options.submit.empty()) {
#if VANDREL_ONLINE
        return SubmitRun(options, places);
#else
        return Fail("this build cannot reach a score server");
#endif
    }
    std::string daily_day;
    if (options.daily) {
#if VANDREL_ONLINE
        // Fetched before the first pass: the session is played with the day's seed from its start.
        const Settings settings = options.headless ? Settings() : LoadSettings(InFolder(places.config, SettingsPath()));
        uint32_t seed = 0;
        if (!FetchDailySeed(options, settings, seed, daily_day)) return EXIT_USAGE;
        options.has_seed = true;
        options.seed = seed;
#else
        return Fail("this build cannot reach a score server");
#endif
    }
    RunInputs inputs;
    if (!ReadInputs(options, inputs, error)) return Fail(error);
    if (!options.headless && !window_factory) return Fail("this build has no window; use --headless");
    const int free_fds = FreeDescriptors(MIN_FREE_DESCRIPTORS);
    if (free_fds < MIN_FREE_DESCRIPTORS) {
        std::fprintf(stderr, "vandrel: too few file descriptors: %d more can be opened, the game needs %d (ulimit -n)\n",
                     free_fds, MIN_FREE_DESCRIPTORS);
        return EXIT_NO_WINDOW;
    }
    TraceOutput trace;
    if (!trace.Open(options.trace, error)) return Fail(error);

    // Only the window reads settings.ini: the headless runner plays the same under any settings.
    std::unique_ptr<Platform> backend =
        options.headless ? std::unique_ptr<Platform>(std::make_unique<HeadlessPlatform>())
                         : std::make_unique<Frontend>(window_factory(), InFolder(places.config, SettingsPath()),
                                                      InFolder(places.user_data, SCREENSHOT_FOLDER),
                                                      options.fullscreen);
    // The replay screens read their own keys from the window itself.
    Frontend* frontend = options.headless ? nullptr : static_cast<Frontend*>(backend.get());
    Platform& screens = frontend == nullptr ? *backend : frontend->window();
    if (frontend != nullptr && options.daily) frontend->MarkDaily(daily_day);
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
    if (!playback) keeper.FollowSession(&recorder);
    // After a take-over the session no longer follows from its seed: its replay stops there.
    int64_t session_end = -1;
    auto write_replay = [&] {
        const int64_t recorded = session_end >= 0 ? session_end : run.passes();
        if (!playback &&
            !WriteReplayFile(InFolder(places.user_data, REPLAY_FILE), recorder.Text(LastSeed(), recorded), error)) {
            std::fprintf(stderr, "vandrel: %s\n", error.c_str());
        }
    };
    finish_after_display_lost = [&] {
        SaveHighScores();
        if (!playback || viewing) keeper.Finish(run.passes() - 1);
        write_replay();
        trace.Flush();
    };
    ReplayChecker checker(replay.checks);
#if VANDREL_ONLINE
    // Online scores: on with --server, or in the window when settings.ini says so. The sender is
    // made when first needed, and takes up what the outbox still holds from earlier sessions.
    std::unique_ptr<OnlineSender> sender;
    size_t runs_offered = 0;
    auto offer_runs = [&] {
        const bool online = !options.server.empty() || (frontend != nullptr && frontend->settings().online_scores);
        if (!online || keeper.written().size() == runs_offered) return;
        if (!sender) sender = StartSending(options, frontend != nullptr ? frontend->settings() : Settings(), places);
        while (runs_offered < keeper.written().size()) {
            if (sender) sender->Offer(keeper.written()[runs_offered]);
            ++runs_offered;
        }
    };
    if (!playback && (!options.server.empty() || (frontend != nullptr && frontend->settings().online_scores))) {
        sender = StartSending(options, frontend != nullptr ? frontend->settings() : Settings(), places);
    }
#else
    auto offer_runs = [] {};
#endif

    // The browser opens between passes from the menu of a game played at the keyboard.
    const bool can_browse = !options.headless && !playback && !inputs.scripted;
    // A practice run (taken over from a replay) plays with the player's own best scores, none of
    // which it can beat or save; back at the menu they are put back and saving resumes.
    bool practice = false;
    int own_scores[STAGE_COUNT] = {};
    // Where the practice run came from; T ending it goes back to that replay's viewer.
    std::string practice_source;
    int64_t practice_source_pass = 0;
    bool back_to_replay = false;
    auto begin_practice = [&](int64_t pass, const std::string& source, int64_t source_pass) {
        practice_source = source;
        practice_source_pass = source_pass;
        std::copy(own_scores, own_scores + STAGE_COUNT, high_scores);
        SetHighScoreSaving(false);
        practice = true;
        if (frontend != nullptr) frontend->SetPractice(true);
        keeper.StartPractice(pass, source, source_pass);
    };
    // Practice begun from the stage list or --practice: its assists, its keyframes for the rewind,
    // and the hits invincibility counted, said when it ends. The session's replay stops at its start.
    bool stage_practice = false;
    PracticeRewind rewind;
    auto begin_stage_practice = [&](int64_t pass, const PracticeChoice& choice) {
        std::copy(high_scores, high_scores + STAGE_COUNT, own_scores);
        BeginPractice(choice);
        begin_practice(pass, "", 0);
        keeper.StartStagePractice(pass, choice.clock, choice.lives, choice.assists);
        stage_practice = true;
        rewind.Start(pass);
        if (frontend != nullptr) frontend->SetPracticeAssists(choice.assists);
        if (session_end < 0) session_end = pass + 1;
        run.RecordInto(nullptr);
    };
    auto end_stage_practice = [&] {
        if (!stage_practice) return;
        if (practice_invincible) {
            std::string hits;
            for (const std::string& line : HitsByWave(stage_index)) hits += (hits.empty() ? "" : "; ") + line;
            std::fprintf(stderr, "vandrel: practice hits by wave: %s\n", hits.empty() ? "none" : hits.c_str());
        }
        EndPractice();
        rewind.Stop();
        stage_practice = false;
        if (frontend != nullptr) frontend->SetPracticeAssists(PracticeAssists());
    };
    // Rewinds of a practice run played back.
    std::unique_ptr<RewindPlayback> rewind_playback;

    const std::function<void(int64_t)> hook = [&](int64_t pass) {
        if (practice && game_state == STATE_MENU) {
            std::copy(own_scores, own_scores + STAGE_COUNT, high_scores);
            SetHighScoreSaving(true);
            practice = false;
            if (frontend != nullptr) frontend->SetPractice(false);
            // T alone, not the T that begins RESTART STAGE; a key script has no one to watch. A
            // practice run begun from the stage list goes back to the stage list.
            back_to_replay = !stage_practice && frontend != nullptr && !inputs.scripted && KeyDown(KEY_T) &&
                             !frontend->ActionUnderWay();
            end_stage_practice();
        }
        if (stage_practice) rewind.AfterPass(pass);
        if (rewind_playback) rewind_playback->AfterPass(pass);
        // The run ends at the first trace line that cannot be written.
        if (!trace.WriteLine(pass)) run.LimitPasses(pass + 1);
        if (options.has_dump && pass == options.dump) {
            trace.Flush();
            DumpObjects(stderr);
        }
        if (playback && !viewing && !checker.Check(pass) && options.headless) run.LimitPasses(pass + 1);
        if (!playback && session_end < 0 && (pass + 1) % REPLAY_CHECK_INTERVAL == 0) {
            recorder.RecordCheck(pass, StateDigest());
        }
        if (!playback || viewing) {
            keeper.AfterPass(pass);
            offer_runs();
        }
    };
    SetPassHook(hook);
    // D on the stage list: this session ends as if its window were closed, and the game starts
    // again with the day's seed.
#if VANDREL_ONLINE
    bool daily_wanted = false;
#endif
    run.SetBeforePass([&](int64_t pass) {
        if (rewind_playback && !rewind_playback->BeforePass(pass)) checker.FailAtEnd(pass);
        if (stage_practice && frontend != nullptr && (game_state == STATE_PLAY || game_state == STATE_PAUSE) &&
            frontend->RewindHeld()) {
            SetPlatform(&screens);
            const int64_t to = HoldRewind(screens, [&] { return frontend->RewindHeld(); }, rewind);
            SetPlatform(&run);
            if (to >= 0) keeper.NoteRewind(pass, to);
        }
        if (can_browse && game_state == STATE_MENU && frontend->TakePracticeWanted()) {
            PracticeChoice choice;
            SetPlatform(&screens);
            const bool chosen = ChoosePractice(screens, menu_cursor < STAGE_COUNT ? menu_cursor : 0, choice);
            SetPlatform(&run);
            if (chosen) begin_stage_practice(pass - 1, choice);
            return;
        }
#if VANDREL_ONLINE
        if (can_browse && frontend->TakeDailyWanted() && game_state == STATE_MENU) {
            daily_wanted = true;
            run.LimitPasses(run.passes());
        }
#endif
        const bool returning = back_to_replay && game_state == STATE_MENU;
        back_to_replay = false;
        if (!returning && (!can_browse || !frontend->TakeReplaysWanted() || game_state != STATE_MENU)) return;
        std::copy(high_scores, high_scores + STAGE_COUNT, own_scores);
        SetPlatform(&screens);
        TakeOver taken = returning ? ReturnToReplay(screens, practice_source, practice_source_pass)
                                   : BrowseReplays(screens, ReplayFolder(places.user_data));
        SetPlatform(&run);
        SetPassHook(hook);
        // Whatever the replays watched did to the best scores in memory is undone.
        std::copy(own_scores, own_scores + STAGE_COUNT, high_scores);
        if (!taken.taken) return;
        begin_practice(run.passes() - 1, taken.source, taken.pass);
        if (session_end < 0) session_end = run.passes();
        run.RecordInto(nullptr);
    });
    if (viewing) {
        InitGame();
        std::copy(high_scores, high_scores + STAGE_COUNT, own_scores);
        if (frontend != nullptr) frontend->SetWatching(true);
        const int64_t taken = WatchAndTakeOver(options, replay, run, screens, checker);
        if (frontend != nullptr) frontend->SetWatching(false);
        std::copy(own_scores, own_scores + STAGE_COUNT, high_scores);
        if (taken >= 0) begin_practice(taken, options.replay, taken);
        SetPassHook(hook);
        RunMainLoop(run.passes());
    } else if (playback && IsRunReplayFormat(replay.format)) {
        PlayRunReplay(options, replay, run, checker, rewind_playback);
    } else if (options.practice) {
        // The session begins with the practice run: its start is the state after pass 0.
        InitGame();
        begin_stage_practice(0, options.practice_choice);
        run.StartAt(1);
        // --frames counts the practice run's own passes, 1 to N.
        if (options.has_frames) run.LimitPasses(options.frames + 1);
        RunMainLoop(1);
        SaveHighScores();
    } else {
        GameMain();
    }
    end_stage_practice();
    SetPassHook(nullptr);
    finish_after_display_lost = nullptr;
    if (!playback || viewing) {
        keeper.Finish(run.passes() - 1);
        offer_runs();
    }

    if (options.headless) PrintHighScores();
    write_replay();
    const bool traced_to_stdout = trace.ToStandardOutput();
    const bool traced = trace.Close(&error);
    run.Shutdown();
    SetPlatform(nullptr);
#if VANDREL_ONLINE
    // The window is gone: what is being sent gets a little longer to reach the server.
    if (sender) sender->Finish(SEND_GRACE_MS);
#endif
    if (!traced) {
        std::fprintf(stderr, "vandrel: %s\n", error.c_str());
        return EXIT_TRACE_LOST;
    }
    if (playback && !viewing && options.headless && !checker.desynced()) {
        ReportVerified(replay, run.passes(), traced_to_stdout ? stderr : stdout);
    }
    if (StopSignal() != 0) return EXIT_SIGNALLED + StopSignal();
#if VANDREL_ONLINE
    if (daily_wanted) return RestartAsDaily(argc, argv);
#endif
    return playback && checker.desynced() && (options.headless || viewing) ? EXIT_DESYNC : 0;
}

void EndAfterDisplayLost(const char* why) {
    if (finish_after_display_lost) finish_after_display_lost();
    std::fprintf(stderr, "vandrel: %s; the game ends\n", why);
    std::fflush(nullptr);
    // Not exit(): nothing may touch the dead connection again, and SDL's clean-up would.
    std::_Exit(EXIT_DISPLAY_LOST);
}
