// Pattern gallery: one standing enemy fires a chosen fire pattern over and over, in the window.
//
//   build/pattern_gallery [PATTERN] [--frames N]
//
// Z / X: next / previous pattern. Arrows move the ship, and aimed patterns follow it. T places
// the enemy again, P pauses, Escape quits. --frames N quits after N frames (for smoke tests).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "enemy/enemy.h"
#include "fire/bullet.h"
#include "fire/patterns.h"
#include "fire/sub.h"
#include "platform/sdl_platform.h"
#include "player/player.h"
#include "shell/game.h"
#include "world/keys.h"
#include "shell/pacing.h"
#include "world/fps_meter.h"
#include "world/random.h"
#include "view/draw.h"
#include "view/particles.h"
#include "view/scene.h"

namespace {
constexpr int LIFE = 240;  // frames before the enemy is placed again and its count restarts

// An enemy that never moves: only fires and ages.
class GALLERY_ENEMY : public ENEMY_BODY {
public:
    GALLERY_ENEMY(double x, double y, int pattern) : ENEMY_BODY(ENEMY_CLASS_STOP_TO_BACK, x, y, pattern) {}
    void Update() override { FireAndAge(); }
};

void Restart(int pattern) {
    ClearEnemiesAndFire();
    enemy_list.LinkAtHead(new GALLERY_ENEMY(200, 150, pattern));
}

void MoveShip() {
    double dx = (KeyHeld(KEY_RIGHT) ? 4 : 0) - (KeyHeld(KEY_LEFT) ? 4 : 0);
    double dy = (KeyHeld(KEY_DOWN) ? 4 : 0) - (KeyHeld(KEY_UP) ? 4 : 0);
    player_x = player_x + dx < 2 ? 2 : player_x + dx > 398 ? 398 : player_x + dx;
    player_y = player_y + dy < 2 ? 2 : player_y + dy > 598 ? 598 : player_y + dy;
}

void Draw(int pattern, bool paused) {
    UpdateFpsMeter();
    Plat().ClearScreen();
    DrawGrid();
    DrawEnemies();
    DrawParticles();
    DrawPlayer();
    DrawBullets();
    DrawPanel();
    const ENEMY_BODY* enemy = enemy_list.head;
    DrawFormatText(420, 20, COLOR_YELLOW, "PATTERN %d", pattern);
    DrawFormatText(420, 80, COLOR_WHITE, "COUNT : %d", enemy != nullptr ? enemy->count : 0);
    DrawFormatText(420, 110, COLOR_WHITE, "BULLETS : %zu", bullet_list.Size());
    DrawFormatText(420, 140, COLOR_WHITE, "SUBS : %zu", sub_list.Size());
    DrawFormatText(420, 440, COLOR_WHITE, "Z / X : next / previous");
    DrawFormatText(420, 470, COLOR_WHITE, "T : again   P : pause");
    DrawFormatText(420, 500, COLOR_WHITE, "arrows : move the ship");
    if (paused) DrawFormatText(200, 200, COLOR_WHITE, "PAUSE");
    DrawFpsText();
}
}  // namespace

int main(int argc, char** argv) {
    int pattern = 0;
    long frames = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::strtol(argv[++i], nullptr, 10);
        } else {
            char* end = nullptr;
            long value = std::strtol(argv[i], &end, 10);
            if (*end != '\0' || value < 0 || value >= FIRE_PATTERN_COUNT) {
                std::fprintf(stderr, "usage: pattern_gallery [PATTERN 0-%d] [--frames N]\n", FIRE_PATTERN_COUNT - 1);
                return 2;
            }
            pattern = static_cast<int>(value);
        }
    }
    std::unique_ptr<Platform> platform = CreateSdlPlatform();
    if (!platform->Init()) return -1;
    SetPlatform(platform.get());
    SeedRandom();
    ResetPlayer();
    Restart(pattern);
    bool paused = false;
    for (long frame = 0; platform->ProcessMessage() == 0 && frame != frames; ++frame) {
        BeginFrame();
        ReadKeys();
        if (KeyDown(KEY_ESCAPE)) break;
        if (KeyPressed(KEY_P)) paused = !paused;
        int step = KeyPressed(KEY_Z) ? 1 : KeyPressed(KEY_X) ? -1 : 0;
        if (step != 0 || KeyPressed(KEY_T) || (enemy_list.head != nullptr && enemy_list.head->count >= LIFE)) {
            pattern = (pattern + step + FIRE_PATTERN_COUNT) % FIRE_PATTERN_COUNT;
            Restart(pattern);
        }
        if (!paused) {
            MoveShip();
            UpdateObjects();
            UpdateParticles();
        }
        Draw(pattern, paused);
        PresentAndWait();
    }
    ClearEnemiesAndFire();
    platform->Shutdown();
    return 0;
}
