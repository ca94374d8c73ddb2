// The stage table: one row per menu entry.
#include "world/stage_table.h"

const char* const stage_names[MENU_ENTRIES] = {
    "WELCOME", "PRACTICE", "QUANTITY", "ROUND", "ZIGZAG", "HELL",
    "TALL", "FASTnSLOW", "MARATHON", "IMPOSSIBLE", "QUIT",
};

// Frames; 60 frames are about a second. "QUIT" has none.
const int stage_length[MENU_ENTRIES] = {
    3600, 6000, 7200, 5400, 4800, 4200, 6000, 7200, 9000, 4200, 0,
};
