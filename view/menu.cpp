// Stage-select menu: the cursor with wrap-around, starting a stage, and the menu's picture.
#include "view/menu.h"

#include "enemy/enemy.h"
#include "world/stage_table.h"
#include "platform/platform.h"
#include "player/player.h"
#include "player/shots.h"
#include "world/game_state.h"
#include "world/high_scores.h"
#include "world/keys.h"
#include "world/sound.h"
#include "view/draw.h"
#include "view/particles.h"
#include "view/scene.h"

namespace {
constexpr int MENU_X = 420;
constexpr int MENU_TOP = 20;
constexpr int MENU_LINE = 30;
constexpr int HIGH_SCORE_Y = 480;
// Above its text a line's tap band begins this much higher: the glyphs stand in its middle.
constexpr int MENU_LINE_SLACK = 7;

void ClearField() {
    ClearEnemiesAndFire();
    stage_frame = 0;
}

void StartStage(int s) {
    game_state = STATE_PLAY;
    stage_index = s;
    stage_frame = 0;
    score = 0;
    ClearEnemiesAndFire();
    ClearShots();
    PlayMusic(s);
    ResetPlayer();
}
}  // namespace

void UpdateMenu() {
    if (menu_cursor == MENU_QUIT) {
        if (KeyPressed(KEY_Z)) game_state = STATE_QUIT;
        // The main loop empties the field every frame while "QUIT" is highlighted.
        if (KeyPressed(KEY_UP)) {
            menu_cursor = MENU_QUIT - 1;
            stage_frame = 0;
        } else if (KeyPressed(KEY_DOWN)) {
            menu_cursor = 0;
            stage_frame = 0;
        }
        return;
    }
    if (KeyPressed(KEY_Z)) StartStage(menu_cursor);
    if (KeyPressed(KEY_UP)) {
        menu_cursor = menu_cursor == 0 ? MENU_QUIT : menu_cursor - 1;
        ClearField();
    } else if (KeyPressed(KEY_DOWN)) {
        menu_cursor += 1;
        ClearField();
    }
}

int MenuLineAt(int x, int y) {
    // Each line's band starts a little above its text, so the bands meet.
    const int band = y - (MENU_TOP - MENU_LINE_SLACK);
    if (x < FIELD_WIDTH || band < 0) return -1;
    const int line = band / MENU_LINE;
    return line < MENU_ENTRIES ? line : -1;
}

void DrawMenu() {
    DrawGrid();
    DrawEnemies();
    DrawParticles();
    DrawBullets();
    DrawPanel();
    for (int i = 0; i < MENU_ENTRIES; ++i) {
        DrawFormatText(MENU_X, MENU_TOP + MENU_LINE * i, i == menu_cursor ? COLOR_YELLOW : COLOR_WHITE, "%s",
                       stage_names[i]);
    }
    if (menu_cursor != MENU_QUIT) {
        DrawFormatText(MENU_X, HIGH_SCORE_Y, COLOR_WHITE, "HIGH SCORE %d", high_scores[menu_cursor]);
    }
    DrawFpsText();
}
