// The ship's shots, their flight and what they do to enemies.
#pragma once

#include "core/object_list.h"
#include "world/fields.h"

class ENEMY_BODY;

struct PLAYER_SHOT {
    double x;
    double y;
    PLAYER_SHOT* prev;
    PLAYER_SHOT* next;

    // In the order of the state's walk (world/fields.h).
    template <typename V>
    void Fields(V& v) {
        v.Double(x, fields::X_DIGEST);
        v.Double(y, fields::Y_DIGEST);
    }
};

extern ObjectList<PLAYER_SHOT> shot_list;

constexpr int SHOT_INTERVAL = 4;  // cooldown after a pair: pairs leave every fifth frame
constexpr int KILL_SCORE = 10;

void FireShots();
void MoveShots();
void ClearShots();
void ShotsHitEnemies();
void DamageEnemy(ENEMY_BODY* enemy);
