// A test fixture that resets the game's globals and runs GameMain headless with scripted keys.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "shell/game.h"
#include "run/records/run_platform.h"
#include "tests/temp_dir.h"

// What the game looked like at the end of one pass.
struct PassState {
    int64_t pass;
    int game_state;
    int stage_index;
    int menu_cursor;
    int stage_frame;
    int score;
    int lives;
    int invincible_timer;
    double player_x;
    double player_y;
    size_t enemies;
    size_t bullets;
    size_t shots;
    std::vector<std::string> texts;  // drawn in that pass
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs GameMain until it ends or `passes` passes have run, holding keys as the key script
    // says. The states of all passes land in `states`.
    void Run(const std::string& key_script, int64_t passes, uint32_t seed = 1);

    // Sound calls made since the last Run, as "play N" / "stop N".
    std::vector<std::string> SoundLog() const;

    TempDir dir;
    HeadlessPlatform platform{1000};
    std::vector<PassState> states;
};
