// One hit per frame at most: a life, a burst, an empty sky and 210 frames of safety, or the end.
#include "player/hits.h"

#include "fire/bullet.h"
#include "fire/sub.h"
#include "player/player.h"
#include "shell/game.h"
#include "shell/high_scores.h"
#include "shell/sound.h"
#include "view/particles.h"

namespace {
constexpr double SHIP_HALF = 2;
constexpr double BULLET_HALF = 1;

bool BulletTouchesShip(const ENEMY_BULLET& bullet, double px, double py) {
    bool in_x = (bullet.x - BULLET_HALF - (px + SHIP_HALF)) * (bullet.x + BULLET_HALF - (px - SHIP_HALF)) <= 0;
    bool in_y = (bullet.y + BULLET_HALF - (py - SHIP_HALF)) * (bullet.y - BULLET_HALF - (py + SHIP_HALF)) <= 0;
    return in_x && in_y;
}
}  // namespace

void BulletsHitPlayer() {
    if (bullet_list.Empty()) return;
    const double px = player_x;
    const double py = player_y;
    if (invincible_timer > 0) return;
    bool hit = false;
    for (ENEMY_BULLET* bullet = bullet_list.head; bullet != nullptr; bullet = bullet->next) {
        if (BulletTouchesShip(*bullet, px, py)) {
            hit = true;
            break;
        }
    }
    if (!hit) return;

    PlayEffect(SOUND_HIT);
    BurstOnPlayerDeath();
    if (lives > 0) {
        lives -= 1;
        invincible_timer = INVINCIBLE_FRAMES;
        ClearBullets();
        ClearSubs();
    } else {
        game_state = STATE_OVER;
        TakeRecord(stage_index, score);
        StopMusic(stage_index);
    }
}
