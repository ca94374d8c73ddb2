// Reading the wave rows: which clock values act and how a row's enemies are placed.
#include "enemy/wave_rows.h"

#include "enemy/enemy.h"
#include "world/particles.h"

bool Clock::Has(int t) const {
    for (const ClockRun& run : runs) {
        // Runs with step 0 are unused and are skipped first, which also keeps % from dividing by
        // zero. EveryThrough(60, 180, 60) holds 60, 120 and 180, and the negative clocks before a
        // wave's start fail the lower bound.
        if (run.step != 0 && run.from <= t && t <= run.to && (t - run.from) % run.step == 0) return true;
    }
    return false;
}

void Flash(const ENEMY_BODY* enemy) { AppearFlash(enemy->x, enemy->y); }

namespace {
// Foes left out of a row's initializer are zero-filled, so their body is FOE_NONE and they place
// nothing. Made foes ignore dx and their own x and y.
void Place(const Foe& foe, double dx, int pattern, int t) {
    const double x = foe.x + dx;
    switch (foe.body) {
    case FOE_NONE:
        return;
    case FOE_STAND:
        Flash(NewEnemyStopToBack(x, foe.y, pattern));
        return;
    case FOE_SINK:
        Flash(NewEnemyForwardToStop(x, foe.y, pattern));
        return;
    case FOE_FLY:
        Flash(NewEnemyLinear(x, foe.y, foe.speed, foe.angle, pattern));
        return;
    case FOE_TURN:
        Flash(NewEnemyLinearToTurn(x, foe.y, foe.speed, foe.angle, foe.turn_frame, foe.clockwise, pattern));
        return;
    case FOE_MADE:
        foe.make(pattern, t);
        return;
    }
}
}  // namespace

void PlayRows(const Row* rows, size_t count, int pattern, int t) {
    for (const Row* row = rows; row != rows + count; ++row) {
        if (!row->when.Has(t)) continue;
        // Repeats are the outer loop, so Across(20, 20) with two foes places them column by
        // column.
        for (int k = 0; k < row->repeat.times; ++k) {
            for (const Foe& foe : row->foes) Place(foe, k * row->repeat.dx, pattern, t);
        }
    }
}
