// Wires the command line to the game: backends, key scripts, traces, dumps and replays.
#include "run/runner.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "core/standard_fds.h"
#include "core/stop_signal.h"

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
    bool scripted = !options.input.empty();
    Replay replay;
    bool playback = !options.replay.empty();
    try {
        if (scripted && !ReadKeyScriptFile(options.input, script, error)) return Fail(error);
        if (playback) {
            if (!ReadReplayFile(options.replay, replay, error)) return Fail(error);
            const std::string warning = ReplayWarning(replay);
            if (!warning.empty()) std::fprintf(stderr, "vandrel: %s: %s\n", options.replay.c_str(), warning.c_str());
            script = std::move(replay.keys);
            scripted = true;
        }
    } catch (const std::bad_alloc&) {
        return Fail("not enough memory to read " + (playback ? options.replay : options.input));
    }
    if (!options.headless && !window_factory) return Fail("this build has no window; use --headless");
    int free_fds = FreeDescriptors(MIN_FREE_DESCRIPTORS);
    if (free_fds < MIN_FREE_DESCRIPTORS) {
        std::fprintf(stderr, "vandrel: too few file descriptors: %d more can be opened, the game needs %d (ulimit -n)\n",
                     free_fds, MIN_FREE_DESCRIPTORS);
        return EXIT_NO_WINDOW;
    }

    FILE* trace = nullptr;
    const std::string trace_name = options.trace == "-" ? "standard output" : options.trace;
    int trace_errno = 0;
    if (!options.trace.empty()) {
        trace = options.trace == "-" ? stdout : std::fopen(options.trace.c_str(), "w");
        if (trace == nullptr) return Fail("cannot write the trace to " + options.trace + ": " + std::strerror(errno));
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
    auto write_replay = [&] {
        if (!playback && !WriteReplayFile(REPLAY_FILE, recorder.Text(LastSeed(), run.passes()), error)) {
            std::fprintf(stderr, "vandrel: %s\n", error.c_str());
        }
    };
    finish_after_display_lost = [&] {
        SaveHighScores();
        write_replay();
        if (trace != nullptr) std::fflush(trace);
    };
    ReplayChecker checker(replay.checks);

    SetPassHook([&](int64_t pass) {
        if (trace != nullptr && trace_errno == 0) {
            std::string line = TraceLine(pass);
            line += '\n';
            // A trace with a hole is no trace: the run ends at the first line that cannot be written.
            if (std::fwrite(line.data(), 1, line.size(), trace) != line.size()) {
                trace_errno = errno != 0 ? errno : EIO;
                run.LimitPasses(pass + 1);
            }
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
    finish_after_display_lost = nullptr;

    if (options.headless) {
        std::fprintf(stderr, "high_scores");
        for (int value : high_scores) std::fprintf(stderr, " %d", value);
        std::fprintf(stderr, "\n");
    }
    write_replay();
    if (trace != nullptr) {
        errno = 0;
        bool flushed = std::fflush(trace) == 0 && std::ferror(trace) == 0;
        if (!flushed && trace_errno == 0) trace_errno = errno != 0 ? errno : EIO;
        if (trace != stdout && std::fclose(trace) != 0 && trace_errno == 0) trace_errno = errno;
    }
    run.Shutdown();
    SetPlatform(nullptr);
    if (trace_errno != 0) {
        std::fprintf(stderr, "vandrel: cannot write the trace to %s: %s\n", trace_name.c_str(),
                     std::strerror(trace_errno));
        return EXIT_TRACE_LOST;
    }
    if (StopSignal() != 0) return EXIT_SIGNALLED + StopSignal();
    return playback && checker.desynced() && options.headless ? EXIT_DESYNC : 0;
}

void EndAfterDisplayLost() {
    if (finish_after_display_lost) finish_after_display_lost();
    std::fputs("vandrel: the connection to the display was lost; the game ends\n", stderr);
    std::fflush(nullptr);
    // Not exit(): nothing may touch the dead connection again, and SDL's clean-up would.
    std::_Exit(EXIT_DISPLAY_LOST);
}
