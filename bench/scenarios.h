// The benchmark's scenarios: each stage's menu demonstration over its full length, and each stage
// played by a simple scripted bot; the same keys and seeds as tools/make_golden.py writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Scenario {
    std::string name;     // e.g. "demo_stage5"
    uint32_t seed;
    int64_t passes;       // the run ends after this many passes
    std::string keys;     // key script text
};

// The cursor moved to the stage, then its demonstration once from frame 0 to its restart.
Scenario DemoScenario(int stage);
// Starts the stage, fires all the time, sweeps left and right, pauses once, returns to the menu.
Scenario BotScenario(int stage);
// The ten demonstrations, then the ten bot runs.
std::vector<Scenario> AllScenarios();
