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
    double ms = 0;             // the game: median over the runs
    double floor_ms = 0;       // the floor program: median over the runs
    double ratio = 0;          // median over the runs of game / floor, each pair run one after the other,
                               // which goes first alternating
    bool sounds_loaded = false;
    std::string errors;        // stderr of the last run when something failed
};

// From just before the process is created until its first menu frame has been presented (the game's
// second present, after "Now Loading..."), against the same for the floor program's one present:
// SDL_RenderPresent is watched by a preloaded probe, so no frame wait is counted. Sounds load after
// that frame; whether they loaded is read from the game's stderr at its end.
StartupFigures MeasureStartup(const GameProcess& game, const std::string& floor_program, const std::string& probe,
                              int runs);
