// Figures of the real game binary run as its own process: start-up time, peak memory, CPU use.
#pragma once

#include <string>
#include <vector>

#include "bench/scenarios.h"

// Where and how the game is started: the binary, and a working directory that holds sound/.
struct GameProcess {
    std::string binary;
    std::string workdir;
};

struct ProcessRun {
    bool ok = false;          // started, and exited with status 0
    double wall_s = 0;
    double cpu_s = 0;         // user + system
    double peak_rss_mb = 0;   // the kernel's high-water mark of resident memory (VmHWM)
    std::string errors;       // what the game wrote on stderr
};

// Runs the game to its end with the scenario's keys, seed and pass count; headless or in a window.
ProcessRun RunScenarioProcess(const GameProcess& game, const Scenario& scenario, bool headless);

struct StartupFigures {
    bool ok = false;
    double ms = 0;             // median over the runs
    bool sounds_loaded = false;
    std::string errors;        // stderr of the last run when something failed
};

// From just before the game process is created until the first menu frame has been presented and
// its frame wait is over (the pass hook of pass 0, seen as the trace line that --dump 0 flushes).
StartupFigures MeasureStartup(const GameProcess& game, int runs);
