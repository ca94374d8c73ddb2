// The benchmark platform and the in-process scenario runs on it.
#include "bench/bench_platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/scenarios.h"
#include "enemy/enemy.h"
#include "fire/bullet.h"
#include "fire/sub.h"
#include "player/player.h"
#include "player/shots.h"
#include "shell/game.h"
#include "shell/high_scores.h"
#include "shell/keys.h"
#include "shell/pacing.h"
#include "shell/random.h"
#include "shell/sound.h"
#include "view/particles.h"
#include "view/scene.h"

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

void ResetGame() {
    // InitGame clears the enemy fire and the shots but not the particles.
    ClearBullets();
    ClearSubs();
    ClearEnemies();
    ClearShots();
    particle_list.Clear();
    game_state = 0;
    stage_index = 0;
    menu_cursor = 0;
    stage_frame = 0;
    score = 0;
    player_x = 0;
    player_y = 0;
    shot_cooldown = 0;
    lives = 0;
    invincible_timer = 0;
    grid_scroll = 0;
    fps_count = 0;
    fps_start_ms = 0;
    fps_end_ms = 0;
    fps_value = 0;
    frame_start_ms = 0;
    std::memset(key_prev, 0, sizeof key_prev);
    std::memset(key_now, 0, sizeof key_now);
    for (int& value : high_scores) value = 0;
    for (int& handle : sound_handles) handle = 0;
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

void PlayScenario(const Scenario& scenario, BenchPlatform& platform, const std::function<void(int64_t pass)>& after_pass) {
    ResetGame();
    SetHighScoreSaving(false);
    SetSeedOverride(scenario.seed);
    SetPlatform(&platform);
    SetPassHook(after_pass);
    GameMain();
    SetPassHook(nullptr);
    SetPlatform(nullptr);
}
