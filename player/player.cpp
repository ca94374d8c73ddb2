// Ship state, the eight-way movement table and the ship's frame.
#include "player/player.h"

#include "player/shots.h"
#include "world/keys.h"

double player_x;
double player_y;
int shot_cooldown;
int lives;
int invincible_timer;

namespace {
constexpr double S = SLOW_DIAGONAL_STEP;
constexpr double PLAYER_MIN_X = 2;
constexpr double PLAYER_MAX_X = 398;
constexpr double PLAYER_MIN_Y = 2;
constexpr double PLAYER_MAX_Y = 598;
}  // namespace

// Opposite arrows cancel; diagonals are per-axis steps, not normalised.
const PlayerStep player_steps[DIRECTION_CODES] = {
    {0, 0},        // 0  none
    {0, -5},       // 1  Up
    {5, 0},        // 2  Right
    {3.5, -3.5},   // 3  Up+Right
    {0, 5},        // 4  Down
    {0, 0},        // 5  Up+Down
    {3.5, 3.5},    // 6  Right+Down
    {5, 0},        // 7  Up+Right+Down
    {-5, 0},       // 8  Left
    {-3.5, -3.5},  // 9  Up+Left
    {0, 0},        // 10 Right+Left
    {0, -5},       // 11 Up+Right+Left
    {-3.5, 3.5},   // 12 Down+Left
    {-5, 0},       // 13 Up+Down+Left
    {0, 5},        // 14 Right+Down+Left
    {0, 0},        // 15 all four
    {0, 0},        // 16 X
    {0, -2},       // 17 X Up
    {2, 0},        // 18 X Right
    {S, -S},       // 19 X Up+Right
    {0, 2},        // 20 X Down
    {0, 0},        // 21 X Up+Down
    {S, S},        // 22 X Right+Down
    {2, 0},        // 23 X Up+Right+Down
    {-2, 0},       // 24 X Left
    {-S, -S},      // 25 X Up+Left
    {0, 0},        // 26 X Right+Left
    {0, -2},       // 27 X Up+Right+Left
    {-S, S},       // 28 X Down+Left
    {-2, 0},       // 29 X Up+Down+Left
    {0, 2},        // 30 X Right+Down+Left
    {0, 0},        // 31 X all four
};
static_assert(sizeof player_steps / sizeof player_steps[0] == DIRECTION_CODES);

void ResetPlayer() {
    player_x = 200;
    player_y = 500;
    shot_cooldown = 0;
    lives = PLAYER_START_LIVES;
    invincible_timer = 0;
}

void MovePlayer() {
    int code = (KeyHeld(KEY_UP) ? 1 : 0) + (KeyHeld(KEY_RIGHT) ? 2 : 0) + (KeyHeld(KEY_DOWN) ? 4 : 0) +
               (KeyHeld(KEY_LEFT) ? 8 : 0) + (KeyHeld(KEY_X) ? 16 : 0);
    player_x += player_steps[code].dx;
    player_y += player_steps[code].dy;
    if (player_x < PLAYER_MIN_X) {
        player_x = PLAYER_MIN_X;
    } else if (player_x > PLAYER_MAX_X) {
        player_x = PLAYER_MAX_X;
    }
    if (player_y < PLAYER_MIN_Y) {
        player_y = PLAYER_MIN_Y;
    } else if (player_y > PLAYER_MAX_Y) {
        player_y = PLAYER_MAX_Y;
    }
}

void UpdatePlayer() {
    MovePlayer();
    FireShots();
    if (invincible_timer > 0) invincible_timer -= 1;
    MoveShots();
}
