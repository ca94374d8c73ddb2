// Wires the command line to the game: backends, key scripts, traces, dumps and replays.
#include "run/runner.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>

#include "core/text_file.h"
#include "enemy/stage_table.h"
#include "platform/headless.h"
#include "run/frontend.h"
#include "run/key_script.h"
#include "run/options.h"
#include "run/replay.h"
#include "run/run_platform.h"
#include "run/trace.h"
#include "shell/game.h"
#include "shell/high_scores.h"
#include "shell/random.h"
#include "run/settings.h"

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
        const std::string warning = ReplayWarning(inputs.replay);
        if (!warning.empty()) std::fprintf(stderr, "vandrel: %s: %s\n", options.replay.c_str(), warning.c_str());
        inputs.script = inputs.replay.keys;
        inputs.scripted = inputs.playback = true;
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
        if (replay.passes >= 0 && (!options.has_frames || replay.passes < options.frames)) {
            run.LimitPasses(replay.passes);
        }
    } else {
        if (options.has_seed) SetSeedOverride(options.seed);
        run.RecordInto(&recorder);
    }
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
    RunInputs inputs;
    if (!ReadInputs(options, inputs, error)) return Fail(error);
    if (!options.headless && !window_factory) return Fail("this build has no window; use --headless");
    TraceOutput trace;
    if (!trace.Open(options.trace)) return Fail("cannot write the trace to " + options.trace);

    // Only the window reads settings.ini: the headless runner plays the same under any settings.
    std::unique_ptr<Platform> backend =
        options.headless ? std::unique_ptr<Platform>(std::make_unique<HeadlessPlatform>())
                         : std::make_unique<Frontend>(window_factory(), SettingsPath(), options.fullscreen);
    RunPlatform run(std::move(backend));
    if (!run.Init()) return EXIT_NO_WINDOW;
    SetPlatform(&run);
    ReplayRecorder recorder;
    const bool playback = inputs.playback;
    PrepareRun(options, inputs, run, recorder);
    ReplayChecker checker(inputs.replay.checks);
    SetPassHook([&](int64_t pass) {
        trace.WriteLine(pass);
        if (options.has_dump && pass == options.dump) {
            trace.Flush();
            DumpObjects(stderr);
        }
        if (playback && !checker.Check(pass) && options.headless) run.LimitPasses(pass + 1);
        if (!playback && (pass + 1) % REPLAY_CHECK_INTERVAL == 0) recorder.RecordCheck(pass, StateDigest());
    });
    GameMain();
    SetPassHook(nullptr);

    if (options.headless) PrintHighScores();
    if (!playback && !WriteReplayFile(REPLAY_FILE, recorder.Text(LastSeed(), run.passes()), error)) {
        std::fprintf(stderr, "vandrel: %s\n", error.c_str());
    }
    run.Shutdown();
    SetPlatform(nullptr);
    return playback && checker.desynced() && options.headless ? EXIT_DESYNC : 0;
}
