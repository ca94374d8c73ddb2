// Runs the real game binary as a child process and reads its times and memory from wait4.
#include "bench/process_bench.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bench/stats.h"

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

// The environment of the game: the bench's own, with SDL's dummy audio driver unless one is set,
// so that the sounds load on a machine without an audio device too.
std::vector<std::string> GameEnvironment(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env = extra;
    bool audio_chosen = false;
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
        audio_chosen = audio_chosen || env.back().rfind("SDL_AUDIODRIVER=", 0) == 0;
    }
    if (!audio_chosen) env.emplace_back("SDL_AUDIODRIVER=dummy");
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string WriteFile(const std::string& dir, const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Child {
    pid_t pid = -1;
    int stdout_fd = -1;  // read end of the child's standard output
};

// Starts the game in game.workdir with stderr into a file there; everything prepared before the
// fork, since the child of a threaded process may only make async-signal-safe calls.
Child Spawn(const GameProcess& game, std::vector<std::string> args, const std::string& stderr_path,
            const std::vector<std::string>& extra_env = {}) {
    args.insert(args.begin(), game.binary);
    std::vector<char*> argv = Pointers(args);
    std::vector<std::string> env_strings = GameEnvironment(extra_env);
    std::vector<char*> envp = Pointers(env_strings);
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (chdir(game.workdir.c_str()) != 0 || err < 0 || dup2(out[1], 1) < 0 || dup2(err, 2) < 0) _exit(127);
        close(out[0]);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return {};
    }
    return {pid, out[0]};
}

// Reads the child's output to its end, waits for it and fills in the figures of the run.
ProcessRun Finish(const Child& child, Clock::time_point start, const std::string& stderr_path) {
    char buffer[65536];
    while (read(child.stdout_fd, buffer, sizeof buffer) > 0) {
    }
    close(child.stdout_fd);
    int status = 0;
    rusage usage{};
    ProcessRun run;
    if (wait4(child.pid, &status, 0, &usage) != child.pid) return run;
    run.wall_s = std::chrono::duration<double>(Clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.cpu_s = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peak_rss_mb = static_cast<double>(usage.ru_maxrss) / 1024;  // ru_maxrss is in KiB on Linux
    run.errors = ReadFile(stderr_path);
    return run;
}
}  // namespace

ProcessRun RunScenarioProcess(const GameProcess& game, const Scenario& scenario, bool headless) {
    std::string keys = WriteFile(game.workdir, scenario.name + ".keys", scenario.keys);
    std::vector<std::string> args = {"--seed", std::to_string(scenario.seed), "--input", keys, "--frames",
                                     std::to_string(scenario.passes)};
    if (headless) args.insert(args.begin(), "--headless");
    std::string stderr_path = game.workdir + "/run.err";
    Clock::time_point start = Clock::now();
    Child child = Spawn(game, args, stderr_path);
    if (child.pid < 0) return {};
    return Finish(child, start, stderr_path);
}

StartupFigures MeasureStartup(const GameProcess& game, const std::string& floor_program, const std::string& probe,
                              int runs) {
    std::string keys = WriteFile(game.workdir, "startup.keys", "0\n");
    std::string stderr_path = game.workdir + "/startup.err";
    const GameProcess floor{floor_program, game.workdir};
    StartupFigures figures;
    // Milliseconds until the probe's byte, or -1; the run's stderr and exit status in `run`.
    auto time_to_present = [&](const GameProcess& program, const std::vector<std::string>& args, int presents,
                               ProcessRun& run) {
        Clock::time_point start = Clock::now();
        Child child = Spawn(program, args, stderr_path,
                            {"LD_PRELOAD=" + probe, "VANDREL_PROBE_PRESENTS=" + std::to_string(presents)});
        if (child.pid < 0) return -1.0;
        char mark;
        bool arrived = read(child.stdout_fd, &mark, 1) == 1;
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        run = Finish(child, start, stderr_path);
        return arrived && run.ok ? ms : -1.0;
    };
    std::vector<double> game_ms, floor_ms, ratios;
    for (int i = 0; i < runs; ++i) {
        // Each pair starts with the other program than the pair before: whatever the first of two
        // runs leaves warm for the second (the X server, the page cache) favours neither.
        double f = 0;
        ProcessRun run;
        if (i % 2 == 1 && (f = time_to_present(floor, {}, 1, run)) < 0) {
            figures.errors = "the floor program failed: " + run.errors;
            return figures;
        }
        double g = time_to_present(game, {"--input", keys, "--frames", "1"}, 2, run);
        figures.sounds_loaded = run.errors.find("sound") == std::string::npos;
        if (g < 0 || !figures.sounds_loaded) figures.errors = run.errors;
        if (g < 0) return figures;
        if (i % 2 == 0 && (f = time_to_present(floor, {}, 1, run)) < 0) {
            figures.errors = "the floor program failed: " + run.errors;
            return figures;
        }
        game_ms.push_back(g);
        floor_ms.push_back(f);
        ratios.push_back(g / f);
    }
    figures.ok = true;
    figures.ms = Median(game_ms);
    figures.floor_ms = Median(floor_ms);
    figures.ratio = Median(ratios);
    return figures;
}
