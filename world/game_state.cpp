// The game's scalars, zero at program load.
#include "world/game_state.h"

int game_state;
int stage_index;
int menu_cursor;
int stage_frame;
int score;
