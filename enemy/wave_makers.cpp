// Enemies made by code: random places, headings and speeds, and aims at the ship.
#include "enemy/wave_makers.h"

#include "core/detmath.h"
#include "enemy/enemy.h"
#include "enemy/wave_rows.h"
#include "player/player.h"
#include "world/random.h"

// Random values are always drawn into locals first: the order of draws is part of the game, and
// the order in which function arguments are evaluated is not fixed.

namespace {
void FallDown(double x_width, double x_low, double speed, int pattern) {
    const double u = RandUnit();
    Flash(NewEnemyLinear(u * x_width + x_low, 50, speed, 1.570796, pattern));
}

void ChargeFrom(double x, int pattern) {
    const double aim = vatan2(player_y - 50, player_x - x);
    Flash(NewEnemyLinearAccel(x, 50, 4, aim, -6, pattern));
}
}  // namespace

void FallAnywhere(int pattern, int) { FallDown(300, 50, 1.5, pattern); }
void FallLeft(int pattern, int) { FallDown(150, 50, 1.5, pattern); }
void FallRight(int pattern, int) { FallDown(150, 200, 1.5, pattern); }
void FallMiddle(int pattern, int) { FallDown(200, 100, 2, pattern); }

// The i-th enemy of the sweep comes at t = 60 + 20 i; its base x steps 12.5 pixels, truncated.
void ChargeAcross(int pattern, int t) {
    const int i = (t - 60) / 20;
    const int base = 50 + (300 * i) / 24;
    const double u = RandUnit();
    const double x = (u * 80 - 40) + base;
    const double aim = vatan2(player_y - 50, player_x - x);
    Flash(NewEnemyLinear(x, 50, 2, aim, pattern));
}

// The two fan widths really differ in their last digit.
void FanFromRight(int pattern, int) {
    const double u = RandUnit();
    Flash(NewEnemyLinear(350, 150, 1.5, u * 0.5235986666666665 + 2.6179933333333336, pattern));
}

void FanFromLeft(int pattern, int) {
    const double u = RandUnit();
    Flash(NewEnemyLinear(50, 150, 1.5, u * 0.5235986666666667 + 0, pattern));
}

void ChargeFromLeftCorner(int pattern, int) { ChargeFrom(50, pattern); }
void ChargeFromRightCorner(int pattern, int) { ChargeFrom(350, pattern); }

void SprayNarrow(int pattern, int) {
    const double u1 = RandUnit();
    const double u2 = RandUnit();
    const double u3 = RandUnit();
    Flash(NewEnemyLinear(u3 * 20 + 190, 50, u2 + 1.5, u1 * 0.6981315555555556 + 1.2217302222222224, pattern));
}

// Speeds between the single-precision 1.2 and 2.8, widened to double.
void SprayWide(int pattern, int) {
    const double u1 = RandUnit();
    const double u2 = RandUnit();
    const double u3 = RandUnit();
    Flash(NewEnemyLinear(u3 * 60 + 170, 50, u2 * 1.5999999046325684 + 1.2000000476837158,
                         u1 * 1.0471973333333333 + 1.0471973333333333, pattern));
}

void DriftUp(int pattern, int) {
    const double u1 = RandUnit();
    const double u2 = RandUnit();
    Flash(NewEnemyLinear(u2 * 100 + 150, 120, 1, u1 * 3.141592 + 3.141592, pattern));
}

void CurveOutwards(int pattern, int) {
    const int coin = RandBool();
    const double u = RandUnit();
    if (coin == 1) {
        Flash(NewEnemyCurve(u * 50 + 100, 120, 2, 1.570796, 1, pattern));
    } else {
        Flash(NewEnemyCurve(u * 50 + 250, 120, 2, 1.570796, 0, pattern));
    }
}

void CurveInwards(int pattern, int) {
    const int coin = RandBool();
    const double u = RandUnit();
    if (coin == 1) {
        Flash(NewEnemyCurve(u * 50, 120, 2, 1.570796, 0, pattern));
    } else {
        Flash(NewEnemyCurve(u * 50 + 350, 120, 2, 1.570796, 1, pattern));
    }
}

// y is drawn before x.
void StandAnywhere(int pattern, int) {
    const double u1 = RandUnit();
    const double u2 = RandUnit();
    Flash(NewEnemyStopToBack(u2 * 200 + 100, u1 * 200 + 100, pattern));
}

void StandAside(int pattern, int) {
    const int coin = RandBool();
    const double u2 = RandUnit();
    const double u3 = RandUnit();
    const double y = u2 * 200 + 100;
    if (coin == 1) {
        Flash(NewEnemyStopToBack(u3 * 80 + 20, y, pattern));
    } else {
        Flash(NewEnemyStopToBack(u3 * 80 + 300, y, pattern));
    }
}
