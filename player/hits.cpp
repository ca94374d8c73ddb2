// One hit per frame at most: a life, a burst, an empty sky and 210 frames of safety, or the end.
#include "player/hits.h"

#include "core/geometry.h"
#include "fire/bullet.h"
#include "fire/sub.h"
#include "player/player.h"
#include "world/game_state.h"
#include "world/high_scores.h"
#include "world/sound.h"
#include "world/particles.h"
#include "world/practice.h"

namespace {
bool BulletTouchesShip(const ENEMY_BULLET& bullet, double px, double py) {
    return BoxesOverlap(bullet.x, bullet.y, BULLET_HALF, BULLET_HALF, px, py, SHIP_HALF, SHIP_HALF);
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
    BurstOnPlayerDeath(player_x, player_y);
    // Practice invincibility: the hit is the same in every way but the life it would take.
    if (practice_invincible) practice_hits.push_back(stage_frame);
    if (lives > 0 || practice_invincible) {
        if (!practice_invincible) lives -= 1;
        invincible_timer = INVINCIBLE_FRAMES;
        ClearBullets();
        ClearSubs();
    } else {
        game_state = STATE_OVER;
        TakeRecord(stage_index, score);
        StopMusic(stage_index);
    }
}
