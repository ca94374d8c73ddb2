// The benchmark platform and the in-process scenario runs on it.
#include "bench/bench_platform.h"

#include <cstdio>
#include <cstdlib>

#include "bench/scenarios.h"
#include "shell/state.h"
#include "shell/game.h"
#include "world/high_scores.h"
#include "world/random.h"

BenchPlatform::BenchPlatform(KeyScript keys, int64_t passes) : RunPlatform(headless_) {
    UseScript(std::move(keys));
    LimitPasses(passes);
}

// The time is taken after the base class's pump, so a pass timed from PassStart leaves out message
// handling.
int BenchPlatform::ProcessMessage() {
    int result = RunPlatform::ProcessMessage();
    pass_start_ = BenchClock::now();
    return result;
}

KeyScript ScenarioKeys(const Scenario& scenario) {
    KeyScript script;
    std::string error;
    if (!ParseKeyScript(scenario.keys, script, error)) {
        std::fprintf(stderr, "vandrel_bench: %s: %s\n", scenario.name.c_str(), error.c_str());
        std::abort();
    }
    return script;
}

// The globals are reset before each play so every run starts from a fresh game; saving high scores
// is off so runs write no scores; the hook and platform are cleared afterwards so later code never
// calls a stale after_pass or platform.
void PlayScenario(const Scenario& scenario, BenchPlatform& platform, const std::function<void(int64_t pass)>& after_pass) {
    ResetGameGlobals();
    SetHighScoreSaving(false);
    SetSeedOverride(scenario.seed);
    SetPlatform(&platform);
    SetPassHook(after_pass);
    GameMain();
    SetPassHook(nullptr);
    SetPlatform(nullptr);
}
