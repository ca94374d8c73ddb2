// Names and lengths of the ten stages and the menu's "QUIT" entry.
#pragma once

constexpr int STAGE_COUNT = 10;
constexpr int MENU_QUIT = 10;
constexpr int MENU_ENTRIES = STAGE_COUNT + 1;

extern const char* const stage_names[MENU_ENTRIES];
extern const int stage_length[MENU_ENTRIES];
