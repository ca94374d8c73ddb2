// Start-up, the main loop and the frame of each state.
#include "shell/game.h"

#include "core/heap_reserve.h"
#include "enemy/enemy.h"
#include "enemy/stage_scripts.h"
#include "world/stage_table.h"
#include "fire/bullet.h"
#include "fire/sub.h"
#include "platform/platform.h"
#include "player/hits.h"
#include "player/player.h"
#include "player/shots.h"
#include "world/high_scores.h"
#include "world/keys.h"
#include "shell/pacing.h"
#include "world/fps_meter.h"
#include "world/random.h"
#include "world/sound.h"
#include "view/draw.h"
#include "view/menu.h"
#include "view/particles.h"
#include "view/scene.h"

namespace {
// The heaviest field holds some 2,700 bullets of up to 144 bytes each; room for that three times
// over, touched after the first frame, spares the first burst of bullets its page faults.
constexpr size_t OBJECT_MEMORY_BYTES = size_t(1) << 20;

std::function<void(int64_t)> pass_hook;

// Once a process: the memory stays with it.
void ReserveObjectMemory() {
    static bool reserved = false;
    if (!reserved) {
        reserved = true;
        ReserveHeap(OBJECT_MEMORY_BYTES);
    }
}

void DrawBanner(const char* text) { DrawFormatText(200, 200, COLOR_WHITE, "%s", text); }

void PlayFrame() {
    BeginFrame();
    stage_scripts[stage_index]();
    stage_frame += 1;
    if (stage_frame >= stage_length[stage_index]) {
        game_state = STATE_CLEAR;
        ClearEnemiesAndFire();
        StopMusic(stage_index);
        PlayEffect(SOUND_CLEAR);
        TakeRecord(stage_index, score);
    }
    ReadKeys();
    if (KeyPressed(KEY_P)) game_state = STATE_PAUSE;
    UpdatePlayer();
    UpdateObjects();
    ShotsHitEnemies();
    BulletsHitPlayer();
    UpdateParticles();
    DrawScene();
    DrawFpsText();
    PresentAndWait();
}

void ClearFrame() {
    BeginFrame();
    ReadKeys();
    if (KeyPressed(KEY_Z)) game_state = STATE_MENU;
    UpdatePlayer();
    UpdateParticles();
    DrawScene();
    DrawFpsText();
    DrawBanner("GAME CLEAR");
    PresentAndWait();
}

void OverFrame() {
    BeginFrame();
    ReadKeys();
    if (KeyPressed(KEY_Z)) game_state = STATE_MENU;
    MoveShots();
    UpdateObjects();
    UpdateParticles();
    DrawScene();
    DrawFpsText();
    DrawBanner("GAME OVER");
    PresentAndWait();
}

void PauseFrame() {
    BeginFrame();
    ReadKeys();
    if (KeyPressed(KEY_P)) game_state = STATE_PLAY;
    DrawScene();
    DrawFpsText();
    DrawBanner("PAUSE");
    PresentAndWait();
}

void MenuFrame() {
    BeginFrame();
    ReadKeys();
    UpdateMenu();
    if (menu_cursor != MENU_QUIT) stage_scripts[menu_cursor]();
    stage_frame += 1;
    if (stage_frame >= stage_length[menu_cursor]) {
        ClearEnemiesAndFire();
        stage_frame = 0;
    }
    UpdateObjects();
    UpdateParticles();
    UpdateFpsMeter();
    Plat().ClearScreen();
    DrawMenu();
    PresentAndWait();
}

}  // namespace

void RunFrame() {
    switch (game_state) {
        case STATE_PLAY: PlayFrame(); break;
        case STATE_CLEAR: ClearFrame(); break;
        case STATE_OVER: OverFrame(); break;
        case STATE_PAUSE: PauseFrame(); break;
        case STATE_MENU: MenuFrame(); break;
        default: break;
    }
}

void InitGame() {
    Plat().ClearScreen();
    DrawFormatText(600, 580, COLOR_WHITE, "Now Loading...");
    Plat().Present();
    player_x = 200;
    player_y = 500;
    shot_cooldown = 0;
    lives = PLAYER_START_LIVES;
    invincible_timer = 0;
    SeedRandom();
    LoadHighScores();
    ClearEnemiesAndFire();
    ClearShots();
    menu_cursor = 0;
    stage_frame = 0;
    stage_index = 0;
    game_state = STATE_MENU;
}

bool RunPass(int64_t pass) {
    RunFrame();
    // Once the first frame is on screen: what it does not need, the heap long before the first
    // burst of objects.
    ReserveObjectMemory();
    LoadSounds();
    if (KeyDown(KEY_T)) {
        game_state = STATE_MENU;
        ClearEnemiesAndFire();
        stage_frame = 0;
        StopMusic(stage_index);
    }
    if (pass_hook) pass_hook(pass);
    return !KeyDown(KEY_ESCAPE) && game_state != STATE_QUIT;
}

void RunMainLoop(int64_t first_pass) {
    for (int64_t pass = first_pass; Plat().ProcessMessage() == 0; ++pass) {
        if (!RunPass(pass)) break;
    }
}

void GameMain() {
    InitGame();
    RunMainLoop(0);
    SaveHighScores();
}

void UpdateObjects() {
    // Each walk reads next first, so an object may delete itself; objects created during the
    // enemy walk get their first update in the sub-emitter and bullet walks of the same frame.
    enemy_list.ForEach([](ENEMY_BODY* e) { e->Update(); });
    sub_list.ForEach([](ENEMY_SUB* s) { s->Update(); });
    bullet_list.ForEach([](ENEMY_BULLET* b) { b->Update(); });
}

void SetPassHook(std::function<void(int64_t pass)> hook) { pass_hook = std::move(hook); }
