// The play frame's layers, back to front: grid, enemies, particles, shots, ship, bullets, HUD.
#include "view/scene.h"

#include "core/geometry.h"
#include "enemy/enemy.h"
#include "world/stage_table.h"
#include "fire/bullet.h"
#include "platform/platform.h"
#include "player/player.h"
#include "player/shots.h"
#include "world/game_state.h"
#include "world/fps_meter.h"
#include "view/draw.h"
#include "view/particles.h"

// Offset of the horizontal grid lines, kept in 0 to GRID_STEP-1 and advanced once per DrawGrid
// call.
int grid_scroll;

namespace {
constexpr int GRID_STEP = 100;
constexpr int HUD_X = 420;
constexpr double BULLET_DRAWN_HALF = 3;
constexpr double SHIP_OUTLINE_HALF = 15;
}  // namespace

// Layers go back to front, so later ones cover earlier ones. Each call counts as one frame for the
// FPS meter, and the ship is left out once the game is over.
void DrawScene() {
    UpdateFpsMeter();
    Plat().ClearScreen();
    DrawGrid();
    DrawEnemies();
    DrawParticles();
    DrawShots();
    if (game_state != STATE_OVER) DrawPlayer();
    DrawBullets();
    DrawHud();
}

void DrawGrid() {
    // Scrolls before the Drawing check, so the grid's motion stays the same whether or not frames
    // are drawn. From 99 it wraps to 0.
    grid_scroll = (grid_scroll + 1) % GRID_STEP;
    if (!Drawing()) return;
    for (int x = 0; x < FIELD_WIDTH; x += GRID_STEP) Plat().DrawLine(x, 0, x, FIELD_HEIGHT, GRID_COLOR);
    for (int k = 0; k < FIELD_HEIGHT; k += GRID_STEP) {
        // Each line moves down one pixel per call. Because the spacing equals GRID_STEP, the jump
        // from offset 99 back to 0 puts every line where its neighbour was, so the pattern looks
        // continuous.
        int y = k + grid_scroll;
        Plat().DrawLine(0, y, FIELD_WIDTH, y, GRID_COLOR);
    }
}

void DrawEnemies() {
    if (!Drawing()) return;
    for (const ENEMY_BODY* e = enemy_list.head; e != nullptr; e = e->next) {
        DrawCenteredBox(e->x, e->y, ENEMY_HALF, ENEMY_HALF, ENEMY_FILL, true);
        DrawCenteredBox(e->x, e->y, ENEMY_HALF, ENEMY_HALF, ENEMY_OUTLINE, false);
    }
}

void DrawShots() {
    if (!Drawing()) return;
    for (const PLAYER_SHOT* s = shot_list.head; s != nullptr; s = s->next) {
        DrawCenteredBox(s->x, s->y, SHOT_HALF_W, SHOT_HALF_H, SHOT_FILL, true);
        DrawCenteredBox(s->x, s->y, SHOT_HALF_W, SHOT_HALF_H, SHOT_OUTLINE, false);
    }
}

void DrawPlayer() {
    if (!Drawing()) return;
    // The colour shows invincibility. The outline box has half-size 15 around a filled core of
    // SHIP_HALF.
    uint32_t color = invincible_timer > 0 ? SHIP_INVINCIBLE_COLOR : SHIP_COLOR;
    DrawCenteredBox(player_x, player_y, SHIP_OUTLINE_HALF, SHIP_OUTLINE_HALF, color, false);
    DrawCenteredBox(player_x, player_y, SHIP_HALF, SHIP_HALF, color, true);
}

void DrawBullets() {
    if (!Drawing()) return;
    for (const ENEMY_BULLET* b = bullet_list.head; b != nullptr; b = b->next) {
        // Every bullet is drawn as a 6 by 6 box, fill first and then outline, so the border stays
        // on top.
        DrawCenteredBox(b->x, b->y, BULLET_DRAWN_HALF, BULLET_DRAWN_HALF, BULLET_FILL, true);
        DrawCenteredBox(b->x, b->y, BULLET_DRAWN_HALF, BULLET_DRAWN_HALF, BULLET_OUTLINE, false);
    }
}

// Needs no Drawing check here, because DrawFormatText makes its own.
void DrawFpsText() { DrawFormatText(700, 580, COLOR_WHITE, "FPS %.1f", fps_value); }

void DrawPanel() {
    if (Drawing()) Plat().DrawBox(FIELD_WIDTH, 0, SCREEN_WIDTH, SCREEN_HEIGHT, PANEL_COLOR, true);
}

// Draws the panel first so the text sits on it. stage_index must be a valid index into both
// stage_names and stage_length.
void DrawHud() {
    DrawPanel();
    DrawFormatText(HUD_X, 20, COLOR_WHITE, "STAGE : %s", stage_names[stage_index]);
    DrawFormatText(HUD_X, 80, COLOR_WHITE, "TIME : %d / %d", stage_frame, stage_length[stage_index]);
    // %8d pads the score to eight characters, so its digits stay right-aligned as it grows.
    DrawFormatText(HUD_X, 140, COLOR_WHITE, "SCORE : %8d", score);
    DrawFormatText(HUD_X, 200, COLOR_WHITE, "LEFT : %d", lives);
}
