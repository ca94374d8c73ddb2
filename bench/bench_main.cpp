// vandrel_bench: measures the game against its performance targets and prints a table of figures.
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/fresh_bench.h"
#include "bench/machine_probe.h"
#include "bench/process_bench.h"
#include "bench/scenarios.h"
#include "bench/prune_bench.h"
#include "bench/send_bench.h"
#include "bench/seek_bench.h"
#include "bench/sim_bench.h"
#include "bench/stats.h"
#include "bench/trig_bench.h"
#ifdef VANDREL_BENCH_SDL
#include "bench/sdl_bench.h"
#endif

namespace {
// Printed to standard error when ParseOptions rejects the command line; main then exits with
// status 2 before any measurement or scratch directory is made.
const char* const USAGE =
    "usage: vandrel_bench [--runs N] [--window-runs N] [--window-frames N] [--only LIST] [--scenario NAME]\n"
    "                     [--game PATH]\n"
    "  --runs N           runs behind each median (default 5; 1 for a quick look)\n"
    "  --window-runs N    the same for the real-time runs in the window (default 3)\n"
    "  --window-frames N  real-time frames in the window for pacing and CPU use (default 3000)\n"
    "  --only LIST        some of sim,fresh,trig,seek,prune,send,clock,draw,startup,memory,window,\n"
    "                     comma-separated\n"
    "                     (default all)\n"
    "  --scenario NAME    simulate only this scenario, e.g. demo_stage5 (for profiling)\n"
    "  --game PATH        the game binary for start-up and memory (default the one built with this)\n"
    "Run it on a display (xvfb-run -a ... on a machine without one); keep the machine otherwise idle.\n";

#ifdef VANDREL_BENCH_SDL
// Frame waits imitated without the game, to tell the machine's wake-ups from the game's pacing.
constexpr int SLEEP_PROBE_FRAMES = 1000;
#endif

// The defaults give five runs behind each median, three real-time runs, 3000 window frames and
// every section; each flag given on the command line overwrites its field.
struct Options {
    int runs = 5;
    int window_runs = 3;
    int64_t window_frames = 3000;
    // wanted() in main matches section names exactly, so a name given to --only that is not among
    // these is accepted but selects nothing.
    std::set<std::string> sections = {"sim",  "fresh",   "trig",   "seek",   "prune", "send",
                                      "clock", "draw", "startup", "memory", "window"};
    // Empty means every scenario from AllScenarios is simulated in section 1.
    std::string scenario;
    std::string game = VANDREL_BINARY;
};

// Accepts only a whole decimal string of at least 1: "5" stores 5, while "", "5x" and "0" return
// false and leave value as it was.
bool ParseCount(const char* text, int64_t& value) {
    char* end = nullptr;
    long long parsed = std::strtoll(text, &end, 10);
    // end == text catches an empty or non-numeric start; *end != '\0' catches trailing characters
    // such as "12ms".
    if (end == text || *end != '\0' || parsed < 1) return false;
    value = parsed;
    return true;
}

// Any unknown flag, missing value or out-of-range count makes the whole parse fail, so main prints
// the usage instead of running with a half-read command line.
bool ParseOptions(int argc, char** argv, Options& options) {
    // Every option takes a value.
    for (int i = 1; i < argc; i += 2) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        int64_t count = 0;
        // --runs and --window-runs accept 1 through 99; --window-frames below needs at least 2 and
        // has no upper bound.
        if (arg == "--runs" && value != nullptr && ParseCount(value, count) && count < 100) {
            options.runs = static_cast<int>(count);
        } else if (arg == "--window-runs" && value != nullptr && ParseCount(value, count) && count < 100) {
            options.window_runs = static_cast<int>(count);
        } else if (arg == "--window-frames" && value != nullptr && ParseCount(value, count) && count >= 2) {
            options.window_frames = count;
        } else if (arg == "--only" && value != nullptr) {
            // Cleared first so the list replaces the default set rather than adding to it.
            options.sections.clear();
            std::stringstream list(value);
            // Splits on commas: "sim,trig" selects exactly {"sim", "trig"}.
            for (std::string name; std::getline(list, name, ',');) options.sections.insert(name);
        } else if (arg == "--scenario" && value != nullptr) {
            options.scenario = value;
        } else if (arg == "--game" && value != nullptr) {
            options.game = value;
        } else {
            return false;
        }
    }
    return true;
}

// A scratch directory for the game's files (scores, replays, key scripts) with sound/ linked in.
struct WorkDir {
    std::filesystem::path path;
    // mkdtemp rewrites the XXXXXX in the buffer in place, so the writable data() of the string is
    // passed and then read back as the path.
    WorkDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vandrel-bench-XXXXXX").string();
        // Aborts because every later section runs inside this directory.
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
        // This overload throws if the link cannot be made, which ends the program before any
        // figure is measured.
        std::filesystem::create_directory_symlink(std::filesystem::path(VANDREL_SOURCE_DIR) / "sound", path / "sound");
    }
    // Runs when main returns, on the early exit after a failed chdir as well as at the end.
    ~WorkDir() {
        // The error_code overload is used so a failed removal cannot throw out of a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);  // removes the link, not the sounds
    }
};

// The running executable's path, which the fresh-process figure launches again with --fresh-child;
// on error the returned path is empty.
std::string SelfPath() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// One fixed-width row per target figure; main prints them at the end under a header using the same
// 46/12/24 column widths.
struct Summary {
    std::vector<std::string> rows;
    void Add(const char* figure, const char* target, const std::string& measured, bool met) {
        char row[256];
        // A row that would exceed 255 characters is cut short by snprintf rather than overflowing
        // the buffer.
        std::snprintf(row, sizeof row, "%-46s %-12s %-24s %s", figure, target, measured.c_str(), met ? "met" : "NOT MET");
        rows.push_back(row);
    }
};

// The format must consume exactly one double; results longer than 63 characters are truncated.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// One line under the section 1 header; each "@" column is the pass at which that maximum was
// reached.
void PrintSimRow(const Scenario& s, const SimFigures& f) {
    std::printf("%-12s %6lld %9.0f %8.1f %8.1f @%-5lld %4zu @%-5lld %4zu @%-5lld %5zu @%-5lld\n", s.name.c_str(),
                static_cast<long long>(f.passes), f.passes_per_second, f.mean_us, f.max_us,
                static_cast<long long>(f.max_pass), f.enemies.count, static_cast<long long>(f.enemies.pass),
                f.subs.count, static_cast<long long>(f.subs.pass), f.bullets.count,
                static_cast<long long>(f.bullets.pass));
}
}  // namespace

int main(int argc, char** argv) {
    // A child started by the fresh-process figure, run before anything else touches memory.
    if (argc == 3 && std::string(argv[1]) == "--fresh-child") return FreshChild(argv[2]);
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    // True only for a section name present in the set.
    auto wanted = [&](const char* section) { return options.sections.count(section) != 0; };
    // The last argument 0 keeps an SDL_AUDIODRIVER the user already set; otherwise every SDL use
    // in the bench gets the dummy audio driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    WorkDir work;
    // The game's files are written relative to the working directory, so they land in the scratch
    // directory and go when WorkDir is destroyed.
    if (chdir(work.path.c_str()) != 0) return 1;
    // Line buffering makes each figure appear as soon as it is printed, even when standard output
    // is a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("vandrel_bench: %s; medians of %d runs, %d in real time; load %s\n", MachineName().c_str(),
                options.runs, options.window_runs, LoadAverages().c_str());
    Summary summary;

    // The heaviest field: the scenario and pass with the most enemy bullets, as the simulation finds
    // them; without it, the one it has always found.
    Scenario heaviest = DemoScenario(5);
    int64_t heaviest_pass = 2200;
    if (wanted("sim")) {
        std::printf("\n1. Headless simulation (a pass: update and draw calls into the headless backend)\n");
        std::printf("%-12s %6s %9s %8s %15s %11s %11s %12s\n", "scenario", "passes", "passes/s", "mean us",
                    "max us @pass", "enemies", "subs", "bullets");
        // A scenario becomes the heaviest only with strictly more bullets, so ties keep the
        // earlier one; if none has any bullets, heaviest stays DemoScenario(5), heaviest_rate
        // stays 0 and the passes/s row is NOT MET.
        size_t most_bullets = 0;
        double slowest_pass_us = 0;
        double heaviest_rate = 0;
        for (const Scenario& scenario : AllScenarios()) {
            // With --scenario only the named scenario is measured; a name that matches none leaves
            // every figure below at its initial value.
            if (!options.scenario.empty() && scenario.name != options.scenario) continue;
            SimFigures f = MeasureSimulation(scenario, options.runs);
            PrintSimRow(scenario, f);
            // Taken over every scenario measured, independently of which one turns out heaviest.
            slowest_pass_us = std::max(slowest_pass_us, f.max_us);
            if (f.bullets.count > most_bullets) {
                most_bullets = f.bullets.count;
                heaviest = scenario;
                heaviest_pass = f.bullets.pass;
                heaviest_rate = f.passes_per_second;
            }
        }
        std::printf("heaviest field: %s pass %lld, %zu bullets\n", heaviest.name.c_str(),
                    static_cast<long long>(heaviest_pass), most_bullets);
        // The 150000 passes/s target is judged on the heaviest scenario's rate alone.
        summary.Add(("headless passes/s, " + heaviest.name).c_str(), ">= 150000", Format("%.0f", heaviest_rate),
                    heaviest_rate >= 150000);
        // The ratio compares passes/s with unseen drawing skipped against every draw call made:
        // for example 300000 against 120000 gives 2.50x, which meets 2.0x.
        SkipFigures skip = MeasureDrawingSkip(heaviest, options.runs);
        std::printf("%s with unseen drawing skipped %.0f passes/s, every draw call made %.0f: %.2fx\n",
                    heaviest.name.c_str(), skip.skipped_per_second, skip.drawn_per_second, skip.ratio);
        summary.Add("headless passes/s, drawing skipped / drawn", ">= 2.0x", Format("%.2fx", skip.ratio),
                    skip.ratio >= 2.0);
        // Informational row: target "-" and always counted as met.
        summary.Add("slowest headless pass, any scenario", "-", Format("%.0f us", slowest_pass_us), true);
    }

    if (wanted("fresh")) {
        std::printf("\n1b. Fresh process: the heaviest pass of %s in a new process against its steady time\n",
                    heaviest.name.c_str());
        // The heaviest scenario is the default one when sim was not selected; options.runs child
        // processes are started, one after another.
        FreshFigures f = MeasureFreshFrame(SelfPath(), heaviest, options.runs);
        // On failure only a message is printed and no summary row is added for this figure.
        if (!f.ok) {
            std::printf("the child processes failed\n");
        } else {
            std::printf("pass %lld: fresh %.0f us, steady %.0f us: %.2fx; page faults over all passes %.0f fresh, "
                        "%.0f steady\n",
                        static_cast<long long>(f.pass), f.fresh_us, f.steady_us, f.ratio, f.fresh_faults,
                        f.steady_faults);
            // For example fresh 3000 us against steady 2400 us gives 1.25x, within the 1.5x
            // target.
            summary.Add("heaviest pass, fresh process / steady", "<= 1.5x", Format("%.2fx", f.ratio), f.ratio <= 1.5);
        }
    }

    if (wanted("trig")) {
        std::printf("\n1c. The game's trigonometry against the C library's, ns a call (sin and cos of angles within "
                    "±67.4, atan2 of field-sized offsets)\n%-8s %9s %9s\n", "function", "game", "C library");
        const TrigFigures f = MeasureTrig(options.runs);
        for (const TrigRow& row : f.rows) {
            std::printf("%-8s %9.1f %9.1f\n", row.name, row.game_ns, row.library_ns);
            // Informational rows, one per function, always met; the label is "v" plus the name,
            // and the measured column holds both times, e.g. "12.3 ns / 20.1 ns".
            summary.Add((std::string("v") + row.name + " against the C library's " + row.name).c_str(), "-",
                        Format("%.1f ns", row.game_ns) + Format(" / %.1f ns", row.library_ns), true);
        }
    }

    if (wanted("seek")) {
        std::printf("\n1d. The replay viewer on a ten-minute session of stage 5's demonstration: opening (every "
                    "digest checked, keyframes kept), then %d seeks spread over it, each checked\n", 40);
        const SeekFigures f = MeasureSeeking(options.runs);
        if (!f.ok) {
            std::printf("the viewer failed: %s\n", f.error.c_str());
            // A failure still adds a NOT MET row, so it shows in the summary.
            summary.Add("replay seek, ten-minute session, slowest", "<= 300 ms", "failed", false);
        } else {
            std::printf("%lld passes: open %.0f ms; seek median %.1f ms, slowest %.1f ms; %zu keyframes, %.1f MB\n",
                        static_cast<long long>(f.passes), f.open_ms, f.seek_median_ms, f.seek_max_ms, f.keyframes,
                        f.keyframe_mb);
            summary.Add("replay seek, ten-minute session, slowest", "<= 300 ms", Format("%.1f ms", f.seek_max_ms),
                        f.seek_max_ms <= 300);
            // Opening the session is held to the same 300 ms as the slowest seek.
            summary.Add("replay open, ten-minute session", "<= 300 ms", Format("%.0f ms", f.open_ms), f.open_ms <= 300);
        }
    }

    if (wanted("prune")) {
        constexpr int KEPT = 5000;
        std::printf("\n1e'. The end of a run with %d runs kept, half of them dated in the future: its replay "
                    "written and the folder pruned\n", KEPT);
        const PruneFigures f = MeasurePruning(40, KEPT);
        if (!f.ok) {
            std::printf("pruning failed: %s\n", f.error.c_str());
            // The summary label writes 5000 out, matching KEPT.
            summary.Add("end of a run, 5000 runs kept", "< 17 ms", "failed", false);
        } else {
            std::printf("median %.2f ms, slowest %.2f ms\n", f.median_ms, f.slowest_ms);
            // Met is judged on the median; the slowest pruning is only reported in parentheses.
            summary.Add("end of a run, 5000 runs kept", "< 17 ms", Format("%.2f ms", f.median_ms) +
                        Format(" (slowest %.2f ms)", f.slowest_ms), f.median_ms < 17);
        }
    }

    if (wanted("send")) {
#if defined(VANDREL_ONLINE) && defined(VANDREL_SCORES_BINARY)
        constexpr int RUNS = 20;
        std::printf("\n1e''. Stage 5's demonstration played twice in-process: quietly, then handing %d runs to the "
                    "sender while a score server on loopback verifies them\n", RUNS);
        const SendFigures f = MeasureSending(options.game, VANDREL_SCORES_BINARY, RUNS);
        if (!f.ok) {
            std::printf("sending failed: %s\n", f.error.c_str());
            summary.Add("a pass while sending, slowest", "< 17 ms", "failed", false);
        } else {
            std::printf("a pass, quiet: median %.3f ms, 99%% %.3f ms, slowest %.2f ms, %d over 17 ms\n", f.quiet_p50_ms,
                        f.quiet_p99_ms, f.quiet_max_ms, f.quiet_late);
            std::printf("a pass, sending: median %.3f ms, 99%% %.3f ms, slowest %.2f ms, %d over 17 ms; longest "
                        "hand-over %.3f ms; %d of %d runs listed\n", f.send_p50_ms, f.send_p99_ms, f.send_max_ms,
                        f.send_late, f.offer_max_ms, f.listed, f.offered);
            // Met needs both a p99 under 17 ms and every offered run listed: 19 of 20 listed fails
            // however fast the passes were.
            summary.Add("a pass while sending, 99th percentile", "< 17 ms", Format("%.3f ms", f.send_p99_ms) +
                        Format(" (quiet %.3f ms)", f.quiet_p99_ms), f.send_p99_ms < 17 && f.listed == f.offered);
        }
#else
        std::printf("\n1e''. Sending: this build has no online scores or no score server\n");
#endif
    }

    if (wanted("clock")) {
#ifdef VANDREL_BENCH_SDL
        std::printf("\n1e. The window's millisecond clock read back to back for 1.1 s: how long one value lasts\n");
        const ClockFigures f = MeasureClock(options.runs);
        std::printf("longest millisecond %.3f ms, of %.0f seen whole\n", f.longest_ms, f.measured);
        // Met also needs more than 500 whole milliseconds seen, so a run that saw too few fails
        // even with a short longest millisecond.
        summary.Add("the window's clock, longest millisecond", "< 1.5 ms", Format("%.3f ms", f.longest_ms),
                    f.longest_ms < 1.5 && f.measured > 500);
#else
        std::printf("\nthis build has no SDL: the window's clock skipped\n");
#endif
    }

    // Built whether or not startup or memory is wanted; both sections run the game binary from
    // --game with the scratch directory's path.
    GameProcess game{options.game, work.path.string()};
    if (wanted("startup")) {
#ifdef VANDREL_BENCH_SDL
        std::printf("\n3. Start-up: process created to the first menu frame presented, against a program that only "
                    "opens a window and presents once\n");
        // VANDREL_STARTUP_FLOOR and VANDREL_PRESENT_PROBE are paths fixed at build time: the floor
        // program and the present probe.
        StartupFigures f = MeasureStartup(game, VANDREL_STARTUP_FLOOR, VANDREL_PRESENT_PROBE, options.runs);
        if (!f.ok) {
            std::printf("the game did not start: %s\n", f.errors.c_str());
        } else {
            std::printf("game %.1f ms, floor %.1f ms: %.2fx%s\n", f.ms, f.floor_ms, f.ratio,
                        f.sounds_loaded ? "; sounds loaded after it" : " (sounds NOT loaded)");
            if (!f.sounds_loaded) std::printf("%s", f.errors.c_str());
            summary.Add("first menu frame after start", "<= 300 ms", Format("%.0f ms", f.ms), f.ms <= 300);
            // The game against the floor program: 105 ms against 100 ms gives 1.05x, just met.
            summary.Add("first menu frame, game / SDL floor", "<= 1.05x", Format("%.2fx", f.ratio), f.ratio <= 1.05);
        }
#else
        std::printf("\nthis build has no SDL: start-up skipped\n");
#endif
    }
    if (wanted("memory")) {
        std::printf("\n4. Peak resident memory (VmHWM, from wait4) of the real game over all of %s\n",
                    heaviest.name.c_str());
        // Headless first, repeated options.runs times, then in a window, repeated
        // options.window_runs times.
        for (bool headless : {true, false}) {
            std::vector<double> rss, cpu;
            for (int i = 0; i < (headless ? options.runs : options.window_runs); ++i) {
                ProcessRun run = RunScenarioProcess(game, heaviest, headless);
                if (!run.ok) {
                    std::printf("the game failed: %s\n", run.errors.c_str());
                    // Stops at the first failure; runs that finished before it still feed the
                    // medians, and if the first fails the row is skipped.
                    break;
                }
                rss.push_back(run.peak_rss_mb);
                // CPU as a percentage of one core: 0.5 s of CPU over 10 s of wall time gives 5 %.
                cpu.push_back(run.cpu_s / run.wall_s * 100);
            }
            if (rss.empty()) continue;
            const char* how = headless ? "headless" : "window";
            std::printf("%-9s %.1f MB", how, Median(rss));
            if (!headless) std::printf("; CPU %.1f %% of a core over the whole run, start-up included", Median(cpu));
            std::printf("\n");
            // Both modes are held to the same 100 MB target.
            summary.Add((std::string("peak resident memory, ") + how).c_str(), "<= 100 MB",
                        Format("%.1f MB", Median(rss)), Median(rss) <= 100);
            if (!headless) {
                summary.Add("CPU, real game over the whole demonstration", "-", Format("%.1f %%", Median(cpu)), true);
            }
        }
    }

#ifdef VANDREL_BENCH_SDL
    // One window serves both the draw and window sections and is shut down after them.
    if (wanted("draw") || wanted("window")) {
        std::unique_ptr<Platform> window = OpenWindow();
        if (window == nullptr) {
            std::printf("\nno window: drawing, pacing and CPU figures skipped\n");
        } else {
            std::printf("\nrenderer: %s\n", RendererName(*window).c_str());
            if (wanted("draw")) {
                std::printf("\n2. Drawing the heaviest field in the window: %s pass %lld\n", heaviest.name.c_str(),
                            static_cast<long long>(heaviest_pass));
                DrawFigures f = MeasureDrawing(heaviest, heaviest_pass, *window, options.runs);
                std::printf("whole passes drawn in the window: max %.0f us, heaviest pass %.0f us\n", f.pass_max_us,
                            f.pass_at_peak_us);
                std::printf("frozen field: draw calls %.0f us, present %.0f us, both p99 %.0f us\n", f.draw_us,
                            f.present_us, f.draw_present_p99_us);
                std::printf("the copy into the texture a frame drawn apart would need: %.0f us; the frame drawn "
                            "into the texture / with that copy: %.2fx\n",
                            f.copy_us, f.texture_vs_copy);
                // Microseconds shown as milliseconds: 1800 us prints 1.80 ms and meets the 2000 us
                // target.
                summary.Add("heaviest frame: update + draw + present", "<= 2 ms", Format("%.2f ms", f.pass_max_us / 1e3),
                            f.pass_max_us <= 2000);
                // Below 1.0x means drawing the frame into the texture costs less than the copy it
                // is compared against.
                summary.Add("frame drawn into the texture / with a copy", "< 1.0x", Format("%.2fx", f.texture_vs_copy),
                            f.texture_vs_copy < 1.0);
            }
            if (wanted("window")) {
                std::printf("\n5./6. Real time in the window: %lld frames of %s around pass %lld\n",
                            static_cast<long long>(options.window_frames), heaviest.name.c_str(),
                            static_cast<long long>(heaviest_pass));
                // Measured just before the pacing runs, so the machine's own late wake-ups can be
                // set beside the game's frame intervals.
                SleepLateness sleeps = MeasureSleepLateness(SLEEP_PROBE_FRAMES);
                std::printf("the machine alone, %d frame waits without the game: latest wake-up late by median "
                            "%.2f ms, p99 %.2f ms, max %.2f ms; over 1 ms in %lld\n",
                            SLEEP_PROBE_FRAMES, sleeps.median_ms, sleeps.p99_ms, sleeps.max_ms,
                            static_cast<long long>(sleeps.frames_over_1ms));
                PacingFigures f = MeasurePacing(heaviest, heaviest_pass, options.window_frames, *window, options.window_runs);
                // The pass range runs from first_pass to first_pass + frames - 1: first pass 2000
                // with 3000 frames prints 2000-4999.
                std::printf("passes %lld-%lld: frame intervals median %.2f ms, p99 %.2f ms, max %.2f ms; CPU %.1f %%\n",
                            static_cast<long long>(f.first_pass), static_cast<long long>(f.first_pass + f.frames - 1),
                            f.median_ms, f.p99_ms, f.max_ms, f.cpu_percent);
                std::printf("sleeps woke late by p99 %.2f ms, max %.2f ms; frames over 18 ms in the first run: %lld, "
                            "%lld with a present over 1 ms, %lld with a wake-up over 1 ms late\n",
                            f.wakeup_p99_ms, f.wakeup_max_ms, static_cast<long long>(f.late_frames),
                            static_cast<long long>(f.late_by_present), static_cast<long long>(f.late_by_wakeup));
                // Three targets for real time: p99 interval up to 18 ms, worst interval up to 20
                // ms, CPU up to 10 %.
                summary.Add("frame interval p99", "<= 18 ms", Format("%.2f ms", f.p99_ms), f.p99_ms <= 18);
                summary.Add("frame interval max", "<= 20 ms", Format("%.2f ms", f.max_ms), f.max_ms <= 20);
                summary.Add("CPU, real-time play of the heaviest field", "<= 10 %", Format("%.1f %%", f.cpu_percent),
                            f.cpu_percent <= 10);
            }
            window->Shutdown();
        }
    }
#else
    if (wanted("draw") || wanted("window")) std::printf("\nthis build has no SDL: drawing, pacing and CPU skipped\n");
#endif

    // Printed beside the load from the header, so a machine that grew busy during the run shows.
    std::printf("\nload at the end: %s\n", LoadAverages().c_str());
    // The header uses the same column widths as Summary::Add's rows.
    std::printf("\nSummary (%s)\n%-46s %-12s %-24s %s\n", MachineName().c_str(), "figure", "target", "measured", "");
    for (const std::string& row : summary.rows) std::printf("%s\n", row.c_str());
    // Exits 0 whether or not targets were met; the outcome is in the table.
    return 0;
}
