// Drawing of the play field, its objects and the HUD panel.
#pragma once

// Each layer leaves its draw calls out when nothing is drawn; the grid still scrolls.
extern int grid_scroll;

void DrawScene();
void DrawGrid();
void DrawEnemies();
void DrawShots();
void DrawPlayer();
void DrawBullets();
void DrawHud();
// The frame-rate figure in the bottom right corner.
void DrawFpsText();
// The panel on the right half, under the HUD and the menu.
void DrawPanel();
