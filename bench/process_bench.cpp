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
std::vector<std::string> GameEnvironment() {
    std::vector<std::string> env;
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
Child Spawn(const GameProcess& game, std::vector<std::string> args, const std::string& stderr_path) {
    args.insert(args.begin(), game.binary);
    std::vector<char*> argv = Pointers(args);
    std::vector<std::string> env_strings = GameEnvironment();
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

StartupFigures MeasureStartup(const GameProcess& game, int runs) {
    std::string keys = WriteFile(game.workdir, "startup.keys", "0\n");
    std::string stderr_path = game.workdir + "/startup.err";
    StartupFigures figures;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point start = Clock::now();
        Child child = Spawn(game, {"--input", keys, "--frames", "1", "--trace", "-", "--dump", "0"}, stderr_path);
        if (child.pid < 0) return figures;
        char first;
        bool arrived = read(child.stdout_fd, &first, 1) == 1;
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ProcessRun run = Finish(child, start, stderr_path);
        if (!arrived || !run.ok) {
            figures.errors = run.errors;
            return figures;
        }
        times.push_back(ms);
        figures.sounds_loaded = run.errors.find("sound") == std::string::npos;
        if (!figures.sounds_loaded) figures.errors = run.errors;
    }
    figures.ok = true;
    figures.ms = Median(times);
    return figures;
}
