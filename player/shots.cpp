// Firing pairs of shots, moving them, and shots against enemies.
#include "player/shots.h"

#include "core/geometry.h"
#include "enemy/enemy.h"
#include "player/player.h"
#include "world/game_state.h"
#include "world/keys.h"
#include "world/sound.h"
#include "world/particles.h"

ObjectList<PLAYER_SHOT> shot_list;

namespace {
constexpr double SHOT_SPEED = 20;
constexpr double SHOT_GONE_Y = -9;
constexpr double SHOT_OFFSET_X = 6;

void LinkShot(double x, double y) { shot_list.LinkAtHead(new PLAYER_SHOT{x, y, nullptr, nullptr}); }

bool ShotTouches(const PLAYER_SHOT& shot, const ENEMY_BODY& enemy) {
    return BoxesOverlap(shot.x, shot.y, SHOT_HALF_W, SHOT_HALF_H, enemy.x, enemy.y, ENEMY_HALF, ENEMY_HALF);
}
}  // namespace

void FireShots() {
    if (KeyHeld(KEY_Z) && shot_cooldown <= 0) {
        LinkShot(player_x - SHOT_OFFSET_X, player_y);
        LinkShot(player_x + SHOT_OFFSET_X, player_y);  // the right shot ends up first in the list
        shot_cooldown = SHOT_INTERVAL;
    } else if (shot_cooldown > 0) {
        shot_cooldown -= 1;
    }
}

void MoveShots() {
    shot_list.ForEach([](PLAYER_SHOT* shot) {
        shot->y -= SHOT_SPEED;
        if (shot->y < SHOT_GONE_Y) shot_list.Remove(shot);
    });
}

void ClearShots() { shot_list.Clear(); }

void ShotsHitEnemies() {
    // Every shot starts again from the current head, so an enemy killed by an earlier shot of
    // this frame is gone, and the newest enemy a shot touches takes the hit.
    shot_list.ForEach([](PLAYER_SHOT* shot) {
        for (ENEMY_BODY* enemy = enemy_list.head; enemy != nullptr; enemy = enemy->next) {
            if (!ShotTouches(*shot, *enemy)) continue;
            double ex = enemy->x;
            double ey = enemy->y;
            shot_list.Remove(shot);
            DamageEnemy(enemy);
            BurstOnHit(ex, ey);
            return;
        }
    });
}

void DamageEnemy(ENEMY_BODY* enemy) {
    enemy->hp -= 1;
    if (enemy->hp > 0) return;
    BurstOnKill(enemy->x, enemy->y);
    PlayEffect(SOUND_KILL);
    score += KILL_SCORE;
    UnlinkEnemy(enemy);
    delete enemy;
}
