// The game's globals declared once, in the order of the state's walk (world/fields.h), and the
// reset that every later run in one process starts from.
#pragma once

#include <algorithm>

#include "player/player.h"
#include "player/shots.h"
#include "shell/pacing.h"
#include "view/scene.h"
#include "world/fields.h"
#include "world/fps_meter.h"
#include "world/game_state.h"
#include "world/high_scores.h"
#include "world/keys.h"
#include "world/stage_table.h"

// Every global the next passes read, a snapshot's lines in order ("game", "player", "keys",
// "scores", then the random stream), then the frame's clock and the meter, which only the reset
// walks. Columns 1 to 10 are the trace line's after the pass.
template <typename V>
void GlobalFields(V& v) {
    constexpr unsigned S = IN_SNAPSHOT;
    const double longest_stage = *std::max_element(stage_length, stage_length + MENU_ENTRIES);
    v.Line("game");
    v.Int(game_state, Field{"game state", STATE_PLAY, STATE_MENU, S, 1});
    v.Int(stage_index, Field{"stage", 0, STAGE_COUNT - 1, S, 2});
    v.Int(menu_cursor, Field{"menu cursor", 0, MENU_QUIT, S, 3});
    v.Int(stage_frame, Field{"stage frame", 0, longest_stage, S, 4});
    v.Int(score, Field{"score", 0, limits::COUNT, S, 5});
    v.Line("player");
    v.Double(player_x, Field{"ship x", 0, FIELD_WIDTH, S, 9});
    v.Double(player_y, Field{"ship y", 0, FIELD_HEIGHT, S, 10});
    v.Int(shot_cooldown, Field{"shot cooldown", 0, SHOT_INTERVAL, S, 8});
    v.Int(lives, Field{"lives", 0, PLAYER_START_LIVES, S, 6});
    v.Int(invincible_timer, Field{"invincibility", 0, INVINCIBLE_FRAMES, S, 7});
    v.Int(grid_scroll, Field{"grid scroll", 0, limits::COUNT});
    v.Line("keys");
    v.Bytes(key_prev, KEY_STATE_SIZE, Field{"key state", 0, 1});
    v.Bytes(key_now, KEY_STATE_SIZE, Field{"key state", 0, 1});
    v.Line("scores");
    // The best scores a snapshot holds are its recorder's, not the player's.
    for (int& best : high_scores) v.Int(best, Field{"best score", 0, limits::COUNT, S | NOT_RESTORED});
    v.Stream();
    constexpr Field CLOCK{"clock", 0, 0, 0};
    v.Int(frame_start_ms, CLOCK);
    v.Int(fps_count, CLOCK);
    v.Int(fps_start_ms, CLOCK);
    v.Int(fps_end_ms, CLOCK);
    v.Double(fps_value, CLOCK);
}

// Puts the game's state back as it is at program load, for another run in one process: every
// field zero, the lists empty, no sound loaded, scores saved, the seed from the clock. Where the
// game's files live is not game state: a replay opened from a file manager resets the game and
// must still find the player's scores and the installed sounds.
void ResetGameGlobals();
