// The play frame's picture: layer order, colours, HUD texts and truncated corners.
#include <gtest/gtest.h>

#include "enemy/enemy.h"
#include "fire/bullet.h"
#include "player/player.h"
#include "player/shots.h"
#include "shell/game.h"
#include "tests/game_fixture.h"
#include "view/particles.h"
#include "view/scene.h"

namespace {
using Call = HeadlessPlatform::DrawCall;

// Turns one recorded draw call into a line of text, so that a whole frame compares as a vector of
// strings. Colours print as six hex digits, and a box prints as fill or frame by its fill flag.
std::string Describe(const Call& c) {
    char line[160];
    switch (c.kind) {
        case Call::CLEAR: return "clear";
        case Call::PRESENT: return "present";
        case Call::LINE: std::snprintf(line, sizeof line, "line %d %d %d %d %06x", c.x1, c.y1, c.x2, c.y2, c.color); break;
        case Call::BOX:
            std::snprintf(line, sizeof line, "%s %d %d %d %d %06x", c.fill ? "fill" : "frame", c.x1, c.y1, c.x2, c.y2,
                          c.color);
            break;
        case Call::TEXT: std::snprintf(line, sizeof line, "text %d %d %06x %s", c.x1, c.y1, c.color, c.text.c_str()); break;
    }
    return line;
}

class SceneTest : public GameTest {
protected:
    // Describes the calls the headless platform holds for the frame, in the order they were made.
    std::vector<std::string> Drawn() {
        std::vector<std::string> out;
        for (const Call& c : platform.frame_calls()) out.push_back(Describe(c));
        return out;
    }
};
}  // namespace

TEST_F(SceneTest, LayersComeInTheirOrderWithTheirColours) {
    game_state = STATE_PLAY;
    stage_index = 0;
    stage_frame = 2;
    score = 120;
    ResetPlayer();
    // The horizontal grid lines come out at 42, 142 and so on because drawing the grid first
    // advances the scroll by one, which the last check sees as 42.
    grid_scroll = 41;
    // With the enemy's centre at 100.7, 50.2, its corners are 80.7, 30.2 and 120.7, 70.2, which
    // truncate to the box from 80,30 to 120,70.
    NewEnemyStopToBack(100.7, 50.2, 99);
    PARTICLE* p = new PARTICLE{};
    p->x = 30;
    p->y = 40;
    p->size = 5;
    particle_list.LinkAtHead(p);
    shot_list.LinkAtHead(new PLAYER_SHOT{194, 480, nullptr, nullptr});
    // A bullet with its centre at x -1.5 reaches past the field's left edge. Its corners -4.5 and
    // 1.5 truncate toward zero to -4 and 1, and 297.9 and 303.9 give 297 and 303.
    NewBulletNormal(-1.5, 300.9, 0, 0);

    DrawScene();
    // The layers in order: clear, grid, enemies, particles, player shots, ship outline and core,
    // bullets, then the side panel over x 400 to 800 with its four HUD texts.
    std::vector<std::string> expected = {
        "clear",
        "line 0 0 0 600 303030", "line 100 0 100 600 303030", "line 200 0 200 600 303030", "line 300 0 300 600 303030",
        "line 0 42 400 42 303030", "line 0 142 400 142 303030", "line 0 242 400 242 303030",
        "line 0 342 400 342 303030", "line 0 442 400 442 303030", "line 0 542 400 542 303030",
        "fill 80 30 120 70 00ff00", "frame 80 30 120 70 008000",
        "fill 28 38 32 42 008000", "frame 28 38 32 42 000000",
        "fill 191 471 197 489 0000ff", "frame 191 471 197 489 000080",
        "frame 185 485 215 515 ff0000", "fill 198 498 202 502 ff0000",
        "fill -4 297 1 303 ffffff", "frame -4 297 1 303 808080",
        "fill 400 0 800 600 202020",
        "text 420 20 ffffff STAGE : WELCOME", "text 420 80 ffffff TIME : 2 / 3600",
        "text 420 140 ffffff SCORE :      120", "text 420 200 ffffff LEFT : 3",
    };
    EXPECT_EQ(Drawn(), expected);
    EXPECT_EQ(grid_scroll, 42);
}

// Cyan marks invincibility in play, pause and clear states alike. Game over draws no ship at all.
TEST_F(SceneTest, TheShipIsCyanWhileInvincibleAndMissingInGameOver) {
    ResetPlayer();
    struct Case {
        int state;
        int invincible;
        const char* outline;  // "" when the ship is not drawn
    } cases[] = {
        {STATE_PLAY, 0, "frame 185 485 215 515 ff0000"},
        {STATE_PLAY, 1, "frame 185 485 215 515 00ffff"},
        {STATE_PAUSE, 0, "frame 185 485 215 515 ff0000"},
        {STATE_CLEAR, 210, "frame 185 485 215 515 00ffff"},
        {STATE_OVER, 0, ""},
    };
    for (const auto& c : cases) {
        game_state = c.state;
        invincible_timer = c.invincible;
        DrawScene();
        std::vector<std::string> drawn = Drawn();
        bool has_ship = false;
        // Any frame call at the ship's corners counts, whatever its colour, so in game over there
        // must be none.
        for (const std::string& line : drawn) has_ship |= line.rfind("frame 185 485 215 515", 0) == 0;
        if (*c.outline == '\0') {
            EXPECT_FALSE(has_ship) << c.state;
        } else {
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), c.outline), drawn.end()) << c.state;
        }
    }
}

TEST_F(SceneTest, CornersAreTruncatedTowardZero) {
    NewEnemyStopToBack(-2.7 + 20, 2.7 - 20, 99);  // corners -2.7 and 2.7 on each axis
    DrawEnemies();
    std::vector<std::string> drawn = Drawn();
    // Two calls: the fill and then its outline frame.
    ASSERT_EQ(drawn.size(), 2u);
    // The centre is 17.3, -17.3, so the corners are -2.7 and 37.3 across and -37.3 and 2.7 down.
    // Truncation gives -2, -37, 37, 2, where flooring would give -3 and -38.
    EXPECT_EQ(drawn[0], "fill -2 -37 37 2 00ff00");
}

TEST_F(SceneTest, TheGridScrollsOnePixelPerDrawAndWraps) {
    // The scroll wraps at 100, the grid's line spacing, so it goes from 98 to 99 to 0.
    grid_scroll = 98;
    DrawGrid();
    EXPECT_EQ(grid_scroll, 99);
    DrawGrid();
    EXPECT_EQ(grid_scroll, 0);
}
