// Putting the game's globals back as they are at program load, for another run in one process.
#include "run/reset_globals.h"

#include <cstring>

#include "enemy/enemy.h"
#include "player/player.h"
#include "player/shots.h"
#include "shell/game.h"
#include "world/high_scores.h"
#include "world/keys.h"
#include "shell/pacing.h"
#include "world/fps_meter.h"
#include "world/random.h"
#include "world/sound.h"
#include "world/particles.h"
#include "view/scene.h"

void ResetGameGlobals() {
    // InitGame clears the enemy fire and the shots but, like the game at start-up, not the
    // particles: a second run in the same process would inherit them.
    ClearEnemiesAndFire();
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
    frame_start_ms = 0;
    fps_count = 0;
    fps_start_ms = 0;
    fps_end_ms = 0;
    fps_value = 0;
    std::memset(key_prev, 0, sizeof key_prev);
    std::memset(key_now, 0, sizeof key_now);
    for (int& value : high_scores) value = 0;
    for (int& handle : sound_handles) handle = 0;
    sounds_loaded = false;
    SetHighScoreSaving(true);
    ClearSeedOverride();
    // Where the game's files live is not game state: a replay opened from a file manager resets
    // the game and must still find the player's scores and the installed sounds.
}
