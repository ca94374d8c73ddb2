// The game's state machine and its scalars: which state a pass runs, which stage, where the menu
// cursor stands, the stage's frame and the score.
#pragma once

enum GAME_STATE : int {
    STATE_PLAY = 0,
    STATE_CLEAR = 1,
    STATE_OVER = 2,
    STATE_PAUSE = 3,
    STATE_MENU = 4,
    STATE_QUIT = 5,
};

extern int game_state;
extern int stage_index;
extern int menu_cursor;
extern int stage_frame;
extern int score;
