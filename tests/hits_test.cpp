// Bullets against the ship: the 3-pixel reach, invincibility, lives, the game over and its record.
#include <algorithm>

#include "player/hits.h"
#include "tests/field_fixture.h"

namespace {
using field_test::FieldTest;
using field_test::ListItems;
using field_test::SILENT_PATTERN;

// Puts the ship at (200, 500) after the shared field setup, so bullets can be placed by offset
// from a known spot.
class PlayerHits : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        player_x = 200;
        player_y = 500;
    }
};

// Adds an enemy bullet at (x, y) through NewBulletNormal with both trailing arguments 0. The tests
// below expect it to stay on that spot across BulletsHitPlayer and UpdatePlayer calls.
ENEMY_BULLET* BulletAt(double x, double y) { return NewBulletNormal(x, y, 0, 0); }

// The reach is a square, not a circle: (3, 3) hits although it lies about 4.24 pixels away, while
// 3.1 on either axis misses. A hit costs one of the 3 lives, starts 210 frames of invincibility,
// removes every bullet, plays sound 7 and bursts 40 particles at the ship.
TEST_F(PlayerHits, BulletsHitWithinThreePixelsOnBothAxes) {
    const struct {
        double dx, dy;
        bool hits;
    } cases[] = {
        {0, 0, true},     {3, 3, true},     {-3, -3, true},   {3, -3, true},
        {3.5, 0, false},  {-3.5, 0, false}, {0, 3.5, false},  {0, -3.5, false}, {3, 3.5, false},
        {3.1, 0, false},  {-3.1, 0, false}, {0, 3.1, false},  {0, -3.1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bullet at offset (" << c.dx << ", " << c.dy << ")");
        BulletAt(200 + c.dx, 500 + c.dy);
        BulletsHitPlayer();
        if (c.hits) {
            EXPECT_EQ(lives, 2);
            EXPECT_EQ(invincible_timer, 210);
            EXPECT_TRUE(bullet_list.Empty());
            EXPECT_EQ(SoundLog(), std::vector<std::string>{"play 7"});
            ASSERT_EQ(particle_list.Size(), 40u);
            for (const PARTICLE* p = particle_list.head; p != nullptr; p = p->next) {
                EXPECT_EQ(p->x, 200);
                EXPECT_EQ(p->y, 500);
            }
        } else {
            EXPECT_EQ(lives, 3);
            EXPECT_EQ(invincible_timer, 0);
            EXPECT_EQ(bullet_list.Size(), 1u);
            EXPECT_TRUE(SoundLog().empty());
            EXPECT_TRUE(particle_list.Empty());
        }
        EXPECT_EQ(game_state, STATE_PLAY);
        // Bullets, particles, the sound log and the player are reset, so each case starts with 3
        // lives at the same spot.
        ClearBullets();
        particle_list.Clear();
        platform_.ClearSoundCalls();
        ResetPlayer();
        player_x = 200;
        player_y = 500;
    }
}

// Only bullets are checked for hits, so an enemy and a sub-emitter placed right on the ship cost
// nothing.
TEST_F(PlayerHits, EnemiesAndSubEmittersNeverHurt) {
    NewEnemyLinear(200, 500, 0, 0, SILENT_PATTERN);
    NewSubSecVer(200, 500, 0, 0);
    BulletsHitPlayer();
    EXPECT_EQ(lives, 3);
    EXPECT_TRUE(SoundLog().empty());
}

// The timer runs from 5 down to 1 over four frames with no hit. On the fifth frame, UpdatePlayer
// brings it to 0 before the check, so the bullet that sat there all along hits in that same frame.
TEST_F(PlayerHits, ABulletStillOnTheShipHitsWhenInvincibilityRunsOut) {
    BulletAt(200, 500);
    invincible_timer = 5;
    for (int frame = 1; frame <= 4; ++frame) {
        UpdatePlayer();  // counts the timer down
        BulletsHitPlayer();
        ASSERT_EQ(invincible_timer, 5 - frame);
        ASSERT_EQ(lives, 3) << "frame " << frame;
        ASSERT_EQ(bullet_list.Size(), 1u);
    }
    UpdatePlayer();  // the timer reaches 0 and the bullet is still there
    BulletsHitPlayer();
    EXPECT_EQ(lives, 2);
    EXPECT_EQ(invincible_timer, 210);
}

TEST_F(PlayerHits, ThreeHitsCostLivesAndTheFourthEndsTheRun) {
    stage_index = menu_cursor = 7;
    score = 120;
    high_scores[7] = 100;
    ENEMY_BODY* enemy = NewEnemyLinear(100, 100, 0, 0, SILENT_PATTERN);
    for (int hit = 1; hit <= 3; ++hit) {
        SCOPED_TRACE(hit);
        NewSubTatenaga(300, 100, 2, PI / 2);
        UpdateObjects();  // the sub-emitter now holds a live child
        // Three bullets on the ship still cost only one life, since the first hit removes all
        // bullets and starts invincibility.
        for (int i = 0; i < 3; ++i) BulletAt(200, 500);  // still only one hit this frame
        invincible_timer = 0;
        BulletsHitPlayer();
        EXPECT_EQ(lives, 3 - hit);
        EXPECT_EQ(invincible_timer, 210);
        EXPECT_TRUE(bullet_list.Empty());
        // A hit also clears the sub-emitters but leaves the enemies.
        EXPECT_TRUE(sub_list.Empty());
        EXPECT_EQ(ListItems(enemy_list), std::vector<ENEMY_BODY*>{enemy});
        EXPECT_EQ(particle_list.Size(), 40u * hit);
        EXPECT_EQ(game_state, STATE_PLAY);
    }
    EXPECT_EQ(SoundLog(), (std::vector<std::string>{"play 7", "play 7", "play 7"}));
    EXPECT_EQ(high_scores[7], 100);

    platform_.ClearSoundCalls();
    NewSubTatenaga(300, 100, 2, PI / 2);
    UpdateObjects();
    ENEMY_BULLET* fatal = BulletAt(200, 500);
    invincible_timer = 0;
    // With lives already at 0, this hit ends the run. The state turns to STATE_OVER, no
    // invincibility starts, 120 beats the stored 100 for stage 7, and the stage's track, 7 mod 5 =
    // 2, is stopped.
    BulletsHitPlayer();
    EXPECT_EQ(game_state, STATE_OVER);
    EXPECT_EQ(lives, 0);
    EXPECT_EQ(invincible_timer, 0);
    EXPECT_EQ(high_scores[7], 120);
    EXPECT_EQ(SoundLog(), (std::vector<std::string>{"play 7", "stop 2"}));  // track 7 mod 5
    // Nothing is cleared: the field plays on behind "GAME OVER".
    EXPECT_EQ(bullet_list.Size(), 2u);  // the sub-emitter's leader and the bullet that hit
    auto left = ListItems(bullet_list);
    EXPECT_NE(std::find(left.begin(), left.end(), fatal), left.end());
    EXPECT_EQ(sub_list.Size(), 1u);
    EXPECT_EQ(enemy_list.Size(), 1u);
    EXPECT_EQ(particle_list.Size(), 160u);
}

// Only a strictly higher score replaces the stored one: 50 against 50 keeps 50, while 51 replaces
// it. The track stopped is the stage mod 5, so stage 9 stops track 4.
TEST_F(PlayerHits, TheGameOverKeepsOnlyAStrictlyBetterScore) {
    const struct {
        int stage;
        int stored;
        int score;
        int kept;
        const char* stop;
    } cases[] = {
        {3, 50, 50, 50, "stop 3"},
        {3, 50, 51, 51, "stop 3"},
        {9, 50, 49, 50, "stop 4"},
        {0, 0, 0, 0, "stop 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << ", best " << c.stored << ", score " << c.score);
        // Every slot starts at 7, so a write to any slot but the current stage's would show.
        for (int& value : high_scores) value = 7;
        stage_index = menu_cursor = c.stage;
        high_scores[c.stage] = c.stored;
        score = c.score;
        // With lives at 0, this single hit ends the run.
        lives = 0;
        game_state = STATE_PLAY;
        platform_.ClearSoundCalls();
        BulletAt(200, 500);
        BulletsHitPlayer();
        EXPECT_EQ(game_state, STATE_OVER);
        EXPECT_EQ(high_scores[c.stage], c.kept);
        for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
            if (i != c.stage) {
                EXPECT_EQ(high_scores[i], 7) << "stage " << i;
            }
        }
        EXPECT_EQ(SoundLog(), (std::vector<std::string>{"play 7", c.stop}));
        ClearBullets();
    }
}

}  // namespace
