// Starting a stage in the middle, for practice.
#include "shell/practice_start.h"

#include "enemy/enemy.h"
#include "player/player.h"
#include "player/shots.h"
#include "world/game_state.h"
#include "world/sound.h"

static_assert(PRACTICE_MAX_LIVES == PLAYER_START_LIVES + 1, "a stage's own run takes four hits");

void StartPracticeStage(int stage, int clock, int chosen_lives) {
    game_state = STATE_PLAY;
    stage_index = stage;
    menu_cursor = stage;
    stage_frame = clock;
    score = 0;
    ClearEnemiesAndFire();
    ClearShots();
    PlayMusic(stage);
    ResetPlayer();
    // The last hit is the one taken with no life left.
    lives = chosen_lives - 1;
}
