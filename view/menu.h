// The stage-select menu: its input step and its frame.
#pragma once

void UpdateMenu();
void DrawMenu();
// The stage list's line (0 ... MENU_QUIT) drawn at the picture's point (x, y), or -1.
int MenuLineAt(int x, int y);
