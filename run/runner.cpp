// Wires the command line to the game: backends, key scripts, traces, dumps and replays.
#include "run/runner.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "platform/headless.h"
#include "run/frontend.h"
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

private:
    const std::vector<ReplayCheck>& checks_;
    size_t next_ = 0;
    bool desynced_ = false;
};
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
    if (playback) {
        std::string text;
        if (!ReadTextFile(options.replay, MAX_SCRIPT_BYTES, text, error)) return Fail(error);
        if (!ParseReplay(text, replay, error)) return Fail(options.replay + ": " + error);
        const std::string warning = ReplayWarning(replay);
        if (!warning.empty()) std::fprintf(stderr, "vandrel: %s: %s\n", options.replay.c_str(), warning.c_str());
        script = replay.keys;
        scripted = true;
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
        if (replay.passes >= 0 && (!options.has_frames || replay.passes < options.frames)) {
            run.LimitPasses(replay.passes);
        }
    } else if (options.has_seed) {
        SetSeedOverride(options.seed);
    }
    ReplayRecorder recorder;
    if (!playback) run.RecordInto(&recorder);
    ReplayChecker checker(replay.checks);

    SetPassHook([&](int64_t pass) {
        if (trace != nullptr) {
            std::string line = TraceLine(pass);
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), trace);
        }
        if (options.has_dump && pass == options.dump) {
            if (trace != nullptr) std::fflush(trace);
            DumpObjects(stderr);
        }
        if (playback && !checker.Check(pass) && options.headless) run.LimitPasses(pass + 1);
        if (!playback && (pass + 1) % REPLAY_CHECK_INTERVAL == 0) recorder.RecordCheck(pass, StateDigest());
    });
    GameMain();
    SetPassHook(nullptr);

    if (options.headless) {
        std::fprintf(stderr, "high_scores");
        for (int value : high_scores) std::fprintf(stderr, " %d", value);
        std::fprintf(stderr, "\n");
    }
    if (!playback && !WriteReplayFile(REPLAY_FILE, recorder.Text(LastSeed(), run.passes()), error)) {
        std::fprintf(stderr, "vandrel: %s\n", error.c_str());
    }
    if (trace != nullptr && trace != stdout) std::fclose(trace);
    if (trace == stdout) std::fflush(stdout);
    run.Shutdown();
    SetPlatform(nullptr);
    return playback && checker.desynced() && options.headless ? EXIT_DESYNC : 0;
}
