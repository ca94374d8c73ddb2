// The stage-select menu: cursor wrap, presses acting once, clearing the field and starting a stage.
#include <gtest/gtest.h>

#include <algorithm>

#include "enemy/enemy.h"
#include "world/stage_table.h"
#include "fire/bullet.h"
#include "fire/sub.h"
#include "player/player.h"
#include "player/shots.h"
#include "shell/game.h"
#include "world/high_scores.h"
#include "world/keys.h"
#include "world/sound.h"
#include "tests/game_fixture.h"
#include "player/hits.h"
#include "view/menu.h"

namespace {
// Each test starts from the base fixture's state, with sounds loaded and the game already in the
// menu, so that UpdateMenu and DrawMenu act as they would on the stage-select screen.
class MenuTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        LoadSounds();
        game_state = STATE_MENU;
    }

    // One menu input step with these keys newly pressed.
    void Press(std::initializer_list<uint8_t> keys) {
        // Clearing key_prev as well as key_now makes every listed key count as newly pressed and
        // every other key as released, whatever the previous call left behind; a key left set in
        // key_prev would look held.
        std::fill(std::begin(key_prev), std::end(key_prev), 0);
        std::fill(std::begin(key_now), std::end(key_now), 0);
        for (uint8_t key : keys) key_now[key] = 1;
        UpdateMenu();
    }

    // Puts one enemy, bullet, sub-emitter and player shot on the field and sets a nonzero
    // stage_frame, so a test can tell which of them a menu action clears.
    void FillField() {
        NewEnemyStopToBack(100, 100, 99);
        NewBulletNormal(10, 10, 1, 0);
        NewSubSecVer(20, 20, 1, 0);
        shot_list.LinkAtHead(new PLAYER_SHOT{1, 2, nullptr, nullptr});
        stage_frame = 77;
    }
};
}  // namespace

// The cursor order is 0 ... 9 then MENU_QUIT, wrapping at both ends. With Up and Down pressed
// together only Up acts: from 4 the cursor lands on 3, not back on 4. A step with no keys leaves
// it in place.
TEST_F(MenuTest, CursorWrapsAndUpWinsOverDown) {
    struct Case {
        int from;
        std::initializer_list<uint8_t> keys;
        int to;
    } cases[] = {
        {0, {KEY_UP}, MENU_QUIT},
        {MENU_QUIT, {KEY_DOWN}, 0},
        {MENU_QUIT, {KEY_UP}, 9},
        {9, {KEY_DOWN}, MENU_QUIT},
        {4, {KEY_UP, KEY_DOWN}, 3},
        {MENU_QUIT, {KEY_UP, KEY_DOWN}, 9},
        {5, {KEY_DOWN}, 6},
        {5, {}, 5},
    };
    for (const auto& c : cases) {
        menu_cursor = c.from;
        Press(c.keys);
        EXPECT_EQ(menu_cursor, c.to) << "from " << c.from;
    }
}

// Down is first pressed at pass 3; the cursor is still 0 at pass 2 and stays 1 on every later
// pass.
TEST_F(MenuTest, AHeldKeyMovesTheCursorOnce) {
    Run("0\n3 DOWN\n", 12);
    EXPECT_EQ(states[2].menu_cursor, 0);
    for (size_t pass = 3; pass < states.size(); ++pass) EXPECT_EQ(states[pass].menu_cursor, 1) << pass;
}

// A move between stages empties enemies, bullets and sub-emitters and restarts stage_frame, but
// the player's shot survives it.
TEST_F(MenuTest, MovingTheCursorClearsTheFieldButNotShotsOrParticles) {
    menu_cursor = 2;
    FillField();
    Press({KEY_DOWN});
    EXPECT_TRUE(enemy_list.Empty());
    EXPECT_TRUE(bullet_list.Empty());
    EXPECT_TRUE(sub_list.Empty());
    EXPECT_FALSE(shot_list.Empty());
    EXPECT_EQ(stage_frame, 0);
}

TEST_F(MenuTest, LeavingQuitOnlyResetsTheFrame) {
    menu_cursor = MENU_QUIT;
    stage_frame = 5;
    NewEnemyStopToBack(100, 100, 99);
    Press({KEY_DOWN});
    EXPECT_EQ(menu_cursor, 0);
    EXPECT_EQ(stage_frame, 0);
    EXPECT_FALSE(enemy_list.Empty());  // the main loop empties it while "QUIT" is highlighted
}

// For each stage s, Z starts play on s with score 0, three lives, no invincibility, the ship at
// (200, 500) and every list emptied. It makes exactly one sound call, playing track s %
// MUSIC_COUNT, so stages past the track count reuse tracks from 0.
TEST_F(MenuTest, ZStartsTheHighlightedStageFresh) {
    for (int s = 0; s < STAGE_COUNT; ++s) {
        menu_cursor = s;
        game_state = STATE_MENU;
        FillField();
        score = 999;
        lives = 0;
        invincible_timer = 5;
        player_x = 3;
        player_y = 4;
        // Only the sound calls made by this one press are compared.
        platform.ClearSoundCalls();
        Press({KEY_Z});
        EXPECT_EQ(game_state, STATE_PLAY);
        EXPECT_EQ(stage_index, s);
        EXPECT_EQ(stage_frame, 0);
        EXPECT_EQ(score, 0);
        EXPECT_EQ(lives, 3);
        EXPECT_EQ(invincible_timer, 0);
        EXPECT_EQ(player_x, 200);
        EXPECT_EQ(player_y, 500);
        EXPECT_TRUE(shot_list.Empty() && enemy_list.Empty() && bullet_list.Empty() && sub_list.Empty());
        EXPECT_EQ(SoundLog(), std::vector<std::string>{"play " + std::to_string(s % MUSIC_COUNT)}) << s;
    }
}

// Up at pass 1 wraps from stage 0 to QUIT and Z at pass 3 quits. Although 50 passes are allowed,
// exactly four states are recorded, so the run stops after the pass that quits.
TEST_F(MenuTest, ZOnQuitEndsTheProgram) {
    Run("0\n1 UP\n2\n3 Z\n", 50);
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[3].game_state, STATE_QUIT);
}

// A press of Z with Down on the last stage starts stage 9 and leaves the cursor on "QUIT"; the
// run's record and music must still belong to stage 9, never to a slot past the table.
TEST_F(MenuTest, ZWithACursorMoveKeepsTheRunOnTheStartedStage) {
    menu_cursor = 9;
    Press({KEY_Z, KEY_DOWN});
    EXPECT_EQ(stage_index, 9);
    EXPECT_EQ(menu_cursor, MENU_QUIT);
    // With no lives left, a bullet at the ship's position ends the run. The high score must land
    // in slot 9, and the sound calls must match these two exactly.
    score = 40;
    ResetPlayer();
    lives = 0;
    platform.ClearSoundCalls();
    NewBulletNormal(player_x, player_y, 0, 0);
    BulletsHitPlayer();
    EXPECT_EQ(game_state, STATE_OVER);
    EXPECT_EQ(high_scores[9], 40);
    EXPECT_EQ(SoundLog(), (std::vector<std::string>{"play 7", "stop 4"}));
}

// Entry i is drawn at x 420, y 20 + 30 * i, so entry 3 is at y 110 and is yellow. The two texts
// after the eleven entries are the high score at y 480 and one at x 700. With the cursor on QUIT,
// no high score line is drawn.
TEST_F(MenuTest, DrawsElevenEntriesTheHighlightedOneYellowAndTheHighScore) {
    high_scores[3] = 300;
    menu_cursor = 3;
    DrawMenu();
    std::vector<HeadlessPlatform::DrawCall> texts;
    for (const auto& call : platform.frame_calls()) {
        if (call.kind == HeadlessPlatform::DrawCall::TEXT) texts.push_back(call);
    }
    ASSERT_EQ(texts.size(), 13u);
    for (int i = 0; i < MENU_ENTRIES; ++i) {
        EXPECT_EQ(texts[i].text, stage_names[i]);
        EXPECT_EQ(texts[i].x1, 420);
        EXPECT_EQ(texts[i].y1, 20 + 30 * i);
        EXPECT_EQ(texts[i].color, i == 3 ? 0xFFFF00u : 0xFFFFFFu);
    }
    EXPECT_EQ(texts[11].text, "HIGH SCORE 300");
    EXPECT_EQ(texts[11].y1, 480);
    EXPECT_EQ(texts[12].x1, 700);

    platform.ClearScreen();
    menu_cursor = MENU_QUIT;
    DrawMenu();
    for (const std::string& text : platform.FrameTexts()) EXPECT_EQ(text.find("HIGH SCORE"), std::string::npos);
}
