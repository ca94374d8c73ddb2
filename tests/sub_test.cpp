// Sub-emitters: the leader's line, the chaser's aimed shot, the side pairs and the safety boxes.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tests/field_fixture.h"

namespace {
using field_test::FieldTest;
using field_test::ListItems;

class SubEmitter : public FieldTest {};

// Each UpdateObjects call is one frame, so Frames(n) advances n frames; zero or a negative n runs
// none.
void Frames(int n) {
    for (int i = 0; i < n; ++i) UpdateObjects();
}

TEST_F(SubEmitter, TatenagaLeavesALineOfFiveBulletsEightPixelsApart) {
    ENEMY_SUB* sub = NewSubTatenaga(200, 100, 2, PI / 2);
    EXPECT_EQ(sub->child, nullptr);
    Frames(1);
    // The leader is made and moved in the frame the sub-emitter first runs.
    ASSERT_NE(sub->child, nullptr);
    // The leader moves at twice the sub-emitter's speed of 2, which is why one frame already puts
    // it at 100 + 4 = 104.
    EXPECT_EQ(sub->child->speed, 4);
    EXPECT_NEAR(sub->child->y, 104, 1e-9);
    for (int frame = 2; frame <= 21; ++frame) {
        Frames(1);
        // Drops come at counts 4, 8, …, 20, and after frame f counts up to f - 1 have run, so (f -
        // 1) / 4 bullets lie dropped, capped at five; frame 9 gives 8 / 4 = 2.
        size_t dropped = std::min((frame - 1) / 4, 5);
        // The leader counts as one more bullet until frame 21, when it goes together with the
        // sub-emitter.
        size_t expected = frame < 21 ? dropped + 1 : dropped;
        ASSERT_EQ(bullet_list.Size(), expected) << "frame " << frame;
        // The sub-emitter stays listed on every frame before 21 and is gone on frame 21 itself.
        ASSERT_EQ(sub_list.Empty(), frame == 21) << "frame " << frame;
    }
    // Dropped at counts 4 ... 20; at the end of count 20 they lie (21 + k) x 2 below the start.
    auto bullets = ListItems(bullet_list);
    std::vector<double> ys;
    for (ENEMY_BULLET* b : bullets) {
        EXPECT_EQ(b->speed, 2);
        EXPECT_EQ(b->angle, PI / 2);
        EXPECT_EQ(b->kind, BULLET_CLASS_NORMAL);
        EXPECT_NEAR(b->x, 200, 1e-3);
        ys.push_back(b->y);
    }
    std::sort(ys.begin(), ys.end());
    // Drops are four counts apart at speed 2, so neighbours differ by 4 × 2 = 8; count 4 gives (21
    // + 4) × 2 = 50 below 100, the first value.
    const double line[] = {150, 158, 166, 174, 182};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(ys[i], line[i], 1e-9) << "bullet " << i;
    // With the sub-emitter gone, one more frame adds nothing and moves each dropped bullet exactly
    // 2 down its course.
    Frames(1);
    for (ENEMY_BULLET* b : ListItems(bullet_list)) {
        EXPECT_TRUE(std::any_of(ys.begin(), ys.end(), [&](double y) { return std::abs(b->y - (y + 2)) < 1e-9; }));
    }
}

TEST_F(SubEmitter, TatenagaNearTheTopEndsAtOnceWithItsLeader) {
    // The leader is made at y 5, inside the 10-pixel margin the box cases give tatenaga, so the
    // sub-emitter ends and takes its leader with it.
    NewSubTatenaga(200, 5, 2, PI / 2);
    Frames(1);
    EXPECT_TRUE(sub_list.Empty());
    EXPECT_TRUE(bullet_list.Empty());
}

TEST_F(SubEmitter, TatenagaWhoseLeaderNearsTheBottomEndsWithFewerBullets) {
    // The leader is at 592 when count 8 comes: that frame still drops, then everything ends.
    NewSubTatenaga(200, 560, 2, PI / 2);
    Frames(8);
    EXPECT_EQ(sub_list.Size(), 1u);
    Frames(1);
    EXPECT_TRUE(sub_list.Empty());
    // Only counts 4 and 8 dropped, and the leader left with the sub-emitter, so two bullets
    // remain, both at the sub-emitter's speed.
    EXPECT_EQ(bullet_list.Size(), 2u);
    for (ENEMY_BULLET* b : ListItems(bullet_list)) EXPECT_EQ(b->speed, 2);
}

// margin is the box's distance from each field edge (the field is 400 by 600 here), and
// removes_child says whether ending the sub-emitter also removes its child bullet.
struct BoxCase {
    const char* name;
    std::function<ENEMY_SUB*(double x, double y)> make;
    double margin;
    bool removes_child;
};

TEST_F(SubEmitter, AChildOnTheBoxGoesOnAndBeyondItEndsTheSubEmitter) {
    const BoxCase kinds[] = {
        {"tatenaga", [](double x, double y) { return NewSubTatenaga(x, y, 1, 0); }, 10, true},
        {"sec chase", [](double x, double y) { return NewSubSecChase(x, y, 1, 0); }, 5, false},
        {"sec ver", [](double x, double y) { return NewSubSecVer(x, y, 1, 0); }, 5, false},
    };
    for (const BoxCase& kind : kinds) {
        const double m = kind.margin;
        const struct {
            double x, y;
            bool inside;
        } places[] = {
            {m, 300, true},          {400 - m, 300, true},          {200, m, true},          {200, 600 - m, true},
            {m - 0.5, 300, false},   {400 - m + 0.5, 300, false},   {200, m - 0.5, false},   {200, 600 - m + 0.5, false},
        };
        for (const auto& place : places) {
            SCOPED_TRACE(testing::Message() << kind.name << " at (" << place.x << ", " << place.y << ")");
            ENEMY_SUB* sub = kind.make(place.x, place.y);
            sub->Update();  // the child is tested where it was made, before any bullet moves
            if (place.inside) {
                ASSERT_EQ(sub_list.head, sub);
                // The count starts at 0 and steps once per Update, so surviving one Update leaves
                // it at 1.
                EXPECT_EQ(sub->count, 1);
                EXPECT_EQ(bullet_list.Size(), 1u);
            } else {
                EXPECT_TRUE(sub_list.Empty());
                // Tatenaga takes its leader with it, while the other two leave their child behind
                // as an orphan.
                EXPECT_EQ(bullet_list.Size(), kind.removes_child ? 0u : 1u);
            }
            // Both lists are emptied before the next place, so each place starts from an empty
            // field.
            ClearBullets();
            ClearSubs();
        }
    }
}

TEST_F(SubEmitter, SecChaseTurnsItsStallBulletIntoAnAimedOneAtCount60) {
    for (bool child_outside_box : {false, true}) {
        SCOPED_TRACE(child_outside_box ? "child outside the box on the firing frame" : "child inside");
        ENEMY_SUB* sub = NewSubSecChase(200, 100, 3, PI / 2);
        Frames(1);
        ENEMY_BULLET* child = sub->child;
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->kind, BULLET_CLASS_STALL);
        EXPECT_NEAR(child->y, 106, 1e-9);  // the stall bullet starts at 6, not at the sub-emitter's speed
        Frames(59);                         // counts 1 ... 59: nothing fired
        ASSERT_EQ(ListItems(bullet_list), std::vector<ENEMY_BULLET*>{child});
        ASSERT_EQ(sub->count, 60);
        // The box is not looked at on the firing frame.
        if (child_outside_box) child->y = 597;
        const double cx = child->x;
        const double cy = child->y;
        sub->Update();
        EXPECT_TRUE(sub_list.Empty());
        ASSERT_EQ(bullet_list.Size(), 1u);
        ENEMY_BULLET* aimed = bullet_list.head;
        // The aimed bullet is a new object that replaces the stall child, so the list still holds
        // only one bullet.
        EXPECT_NE(aimed, child);
        EXPECT_EQ(aimed->kind, BULLET_CLASS_NORMAL);
        EXPECT_EQ(aimed->x, cx);
        EXPECT_EQ(aimed->y, cy);
        EXPECT_EQ(aimed->speed, 3);
        // Exact equality holds because the angle comes from the same atan2 of the player's offset
        // from the child.
        EXPECT_EQ(aimed->angle, std::atan2(player_y - cy, player_x - cx));
        ClearBullets();
        ClearSubs();
    }
}

TEST_F(SubEmitter, SecChaseNearTheEdgeEndsWithoutFiringAndLeavesItsChild) {
    // The child is made at y 4, inside the 5-pixel margin, so the sub-emitter ends at once without
    // removing it.
    NewSubSecChase(200, 4, 3, PI / 2);
    Frames(1);
    EXPECT_TRUE(sub_list.Empty());
    ASSERT_EQ(bullet_list.Size(), 1u);
    ENEMY_BULLET* orphan = bullet_list.head;
    EXPECT_EQ(orphan->kind, BULLET_CLASS_STALL);
    // Seventy frames pass count 60, but with no sub-emitter left the stall bullet is never turned
    // into an aimed one.
    Frames(70);
    EXPECT_EQ(ListItems(bullet_list), std::vector<ENEMY_BULLET*>{orphan});

    // An orphan outside the bullet limits goes by its own test in the same frame.
    ClearBullets();
    // Heading up from y -3, the child is made outside the bullet limits and its own update removes
    // it.
    NewSubSecChase(200, -3, 3, -PI / 2);
    Frames(1);
    EXPECT_TRUE(sub_list.Empty());
    EXPECT_TRUE(bullet_list.Empty());
}

TEST_F(SubEmitter, SecVerShedsPairsSquareToItsCourseEveryThirtyFrames) {
    ENEMY_SUB* sub = NewSubSecVer(200, 100, 1, PI / 2);
    Frames(1);
    ASSERT_NE(sub->child, nullptr);
    EXPECT_EQ(sub->child->speed, 1);
    EXPECT_EQ(sub->child->angle, PI / 2);
    Frames(29);  // counts 1 ... 29
    EXPECT_EQ(bullet_list.Size(), 1u);
    for (int count : {30, 60, 90}) {
        SCOPED_TRACE(count);
        ASSERT_EQ(sub->count, count);
        const double cx = sub->child->x;
        const double cy = sub->child->y;
        sub->Update();
        auto bullets = ListItems(bullet_list);
        // Each firing adds one pair to the child; at count 60 that is 1 + 2 × 2 = 5 bullets.
        ASSERT_EQ(bullets.size(), static_cast<size_t>(1 + 2 * (count / 30)));
        // Newest first: the minus side was made second.
        EXPECT_EQ(bullets[1]->angle, PI / 2 + 1.570796);
        EXPECT_EQ(bullets[0]->angle, PI / 2 - 1.570796);
        for (int i : {0, 1}) {
            EXPECT_EQ(bullets[i]->x, cx);
            EXPECT_EQ(bullets[i]->y, cy);
            EXPECT_EQ(bullets[i]->speed, 2);
        }
        // Calling sub->Update directly skipped the bullets' part of the frame, so they are moved
        // here to keep the positions in step.
        bullet_list.ForEach([](ENEMY_BULLET* b) { b->Update(); });  // the rest of that frame
        Frames(29);
        // Between firings no bullet is added and none leaves the field.
        EXPECT_EQ(bullet_list.Size(), bullets.size());
    }
}

TEST_F(SubEmitter, ClearingBulletsThenSubEmittersEmptiesBoth) {
    NewSubTatenaga(100, 100, 2, PI / 2);
    NewSubSecChase(200, 100, 3, PI / 2);
    NewSubSecVer(300, 100, 1, PI / 2);
    Frames(9);
    // Clearing must also cope with a sub-emitter whose child is still null.
    NewSubSecVer(300, 300, 1, PI / 2);  // not yet run: no child
    ClearBullets();
    ClearSubs();
    EXPECT_TRUE(bullet_list.Empty());
    EXPECT_TRUE(sub_list.Empty());
    NewSubTatenaga(100, 100, 2, PI / 2);
    Frames(5);
    // After clearing, a fresh tatenaga behaves as before: its leader plus the one bullet dropped
    // at count 4.
    EXPECT_EQ(bullet_list.Size(), 2u);
}

}  // namespace
