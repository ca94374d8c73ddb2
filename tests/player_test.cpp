// The ship's eight-way movement, the slow mode and the clamp to the field.
#include <gtest/gtest.h>

#include <cstring>

#include "player/player.h"
#include "world/keys.h"

namespace {
// Drives MovePlayer one frame at a time, setting the key arrays through Hold, and checks the
// ship's position exactly against expected values from ResetPlayer's start at (200, 500). S is the
// slow diagonal step per axis that the table expects, written to full precision because every
// comparison is exact.
constexpr double S = 1.39999997615814208984375;

// Bits of code: 1 up, 2 right, 4 down, 8 left, 16 X. key_prev is cleared too, so only this frame's
// keys count.
void Hold(int code) {
    std::memset(key_prev, 0, sizeof key_prev);
    std::memset(key_now, 0, sizeof key_now);
    if (code & 1) key_now[KEY_UP] = 1;
    if (code & 2) key_now[KEY_RIGHT] = 1;
    if (code & 4) key_now[KEY_DOWN] = 1;
    if (code & 8) key_now[KEY_LEFT] = 1;
    if (code & 16) key_now[KEY_X] = 1;
}
}  // namespace

TEST(Player, EveryDirectionCodeMovesByItsRow) {
    // Rows 16 to 31 hold X for the slow steps; opposite keys cancel, so code 5 (up and down) stays
    // put and code 7 moves only right.
    const double expected[32][2] = {
        {0, 0}, {0, -5}, {5, 0}, {3.5, -3.5}, {0, 5}, {0, 0}, {3.5, 3.5}, {5, 0},
        {-5, 0}, {-3.5, -3.5}, {0, 0}, {0, -5}, {-3.5, 3.5}, {-5, 0}, {0, 5}, {0, 0},
        {0, 0}, {0, -2}, {2, 0}, {S, -S}, {0, 2}, {0, 0}, {S, S}, {2, 0},
        {-2, 0}, {-S, -S}, {0, 0}, {0, -2}, {-S, S}, {-2, 0}, {0, 2}, {0, 0},
    };
    for (int code = 0; code < 32; ++code) {
        ResetPlayer();
        Hold(code);
        MovePlayer();
        EXPECT_EQ(player_x, 200 + expected[code][0]) << "code " << code;
        EXPECT_EQ(player_y, 500 + expected[code][1]) << "code " << code;
    }
}

TEST(Player, HeldOnlyCountsThisFramesSnapshot) {
    ResetPlayer();
    Hold(0);
    key_prev[KEY_RIGHT] = 1;  // released this frame
    MovePlayer();
    EXPECT_EQ(player_x, 200);
}

TEST(Player, TwoDiagonalFramesAddUp) {
    ResetPlayer();
    Hold(3);
    MovePlayer();
    MovePlayer();
    EXPECT_EQ(player_x, 207);
    EXPECT_EQ(player_y, 493);
    ResetPlayer();
    Hold(19);
    MovePlayer();
    MovePlayer();
    // The slow step is added once per MovePlayer call, so the expected value adds S twice in turn.
    EXPECT_EQ(player_x, 200 + S + S);
    EXPECT_EQ(player_y, 500 - S - S);
}

TEST(Player, ClampsToTheFieldWithATwoPixelMargin) {
    struct Case {
        double x, y;
        int code;
        double to_x, to_y;
    } cases[] = {
        {2, 300, 8, 2, 300},        // left from the edge: -3, back to 2
        {398, 300, 0, 398, 300},    // on the bound stays
        {397, 300, 2, 398, 300},
        {200, 3, 1, 200, 2},
        {200, 597, 4, 200, 598},
        {3, 3, 9, 2, 2},
        {397.5, 597.5, 22, 398, 598},
    };
    // The bounds are 2 to 398 across and 2 to 598 down: from (3, 3), up-left by 3.5 gives -0.5 on
    // each axis, clamped to 2.
    for (const auto& c : cases) {
        ResetPlayer();
        player_x = c.x;
        player_y = c.y;
        Hold(c.code);
        MovePlayer();
        EXPECT_EQ(player_x, c.to_x) << c.x << "," << c.y << " code " << c.code;
        EXPECT_EQ(player_y, c.to_y) << c.x << "," << c.y << " code " << c.code;
    }
}

TEST(Player, ResetGivesAFreshShip) {
    player_x = 1;
    player_y = 2;
    shot_cooldown = 3;
    lives = 0;
    invincible_timer = 9;
    ResetPlayer();
    EXPECT_EQ(player_x, 200);
    EXPECT_EQ(player_y, 500);
    EXPECT_EQ(shot_cooldown, 0);
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(invincible_timer, 0);
}
