// The player's ship: its state, reset, movement and per-frame step.
#pragma once

extern double player_x;
extern double player_y;
extern int shot_cooldown;
extern int lives;
extern int invincible_timer;

constexpr int PLAYER_START_LIVES = 3;
constexpr int INVINCIBLE_FRAMES = 210;
// 1.4 rounded to single precision: the slow diagonal step on each axis.
constexpr double SLOW_DIAGONAL_STEP = 1.39999997615814208984375;

// One row per direction code: Up 1 + Right 2 + Down 4 + Left 8 + X 16.
struct PlayerStep {
    double dx;
    double dy;
};
constexpr int DIRECTION_CODES = 32;
extern const PlayerStep player_steps[DIRECTION_CODES];

void ResetPlayer();
void MovePlayer();
void UpdatePlayer();
