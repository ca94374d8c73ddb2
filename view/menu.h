// The stage-select menu: its input step and its frame.
#pragma once

void UpdateMenu();
void DrawMenu();
