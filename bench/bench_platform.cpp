// The benchmark platform and the in-process scenario runs on it.
#include "bench/bench_platform.h"

#include <cstdio>
#include <cstdlib>

#include "bench/scenarios.h"
#include "shell/game.h"
#include "shell/high_scores.h"
#include "shell/random.h"

BenchPlatform::BenchPlatform(KeyScript keys, int64_t passes) : keys_(std::move(keys)), pass_limit_(passes) {}

int BenchPlatform::ProcessMessage() {
    if (closed_ || passes_ >= pass_limit_) {
        closed_ = true;
        return -1;
    }
    if (before_pass_) before_pass_(passes_);
    if (timebase_->ProcessMessage() != 0) {
        closed_ = true;
        return -1;
    }
    ++passes_;
    pass_start_ = BenchClock::now();
    return 0;
}

void BenchPlatform::ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) { KeySetToSnapshot(keys_.KeysAt(passes_ - 1), keys); }

KeyScript ScenarioKeys(const Scenario& scenario) {
    KeyScript script;
    std::string error;
    if (!ParseKeyScript(scenario.keys, script, error)) {
        std::fprintf(stderr, "vandrel_bench: %s: %s\n", scenario.name.c_str(), error.c_str());
        std::abort();
    }
    return script;
}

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
