// Particles: the four bursts and their draws, lifetimes, and drawing with its colour draws.
#include <cmath>
#include <functional>

#include "tests/field_fixture.h"
#include "view/particles.h"

namespace {
using field_test::FieldTest;
using field_test::ListItems;
using field_test::TEST_SEED;

class Particles : public FieldTest {};

// Each row gives one burst's particle count and the ranges its draws come from. Life and size come
// from RandInt(low, high), while angle and speed are RandUnit() * span + low. The row also gives
// the colorful flag and the start position.
struct BurstCase {
    const char* name;
    std::function<void()> burst;
    int count;
    int life_low, life_high;
    int size_low, size_high;
    double angle_span, angle_low;
    double speed_span, speed_low;
    int colorful;
    double x, y;
};

TEST_F(Particles, EachBurstMakesItsParticlesWithDrawsInTheGivenOrder) {
    player_x = 123.5;
    player_y = 456.25;
    const BurstCase cases[] = {
        {"hit", [] { BurstOnHit(10, 20); }, 2, 4, 7, 4, 8, 3.141592, 3.141592, 7, 3, 1, 10, 20},
        {"kill", [] { BurstOnKill(30, 40); }, 4, 7, 10, 12, 36, 6.283184, 0, 12, 3, 1, 30, 40},
        {"appear", [] { AppearFlash(50, 60); }, 4, 4, 7, 36, 60, 6.283184, 0, 1, 1, 0, 50, 60},
        {"ship", [] { BurstOnPlayerDeath(player_x, player_y); }, 40, 7, 20, 4, 64, 6.283184, 0, 15, 5, 1, 123.5, 456.25},
    };
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.name);
        particle_list.Clear();
        // Reseeding before the burst and again before the check replays the same numbers. Each
        // particle takes four draws, in the order life, size, angle, speed, so a change to that
        // order or count fails here; "ship", for example, must take 160 draws.
        InitRandom(TEST_SEED);
        uint64_t before = RandDrawCount();
        c.burst();
        EXPECT_EQ(RandDrawCount() - before, static_cast<uint64_t>(4 * c.count));
        auto items = ListItems(particle_list);
        ASSERT_EQ(items.size(), static_cast<size_t>(c.count));
        InitRandom(TEST_SEED);
        for (int i = 0; i < c.count; ++i) {
            const PARTICLE* p = items[c.count - 1 - i];  // the first made is now the tail
            int life = RandInt(c.life_low, c.life_high);
            int size = RandInt(c.size_low, c.size_high);
            double angle = RandUnit() * c.angle_span + c.angle_low;
            double speed = RandUnit() * c.speed_span + c.speed_low;
            EXPECT_EQ(p->life, life) << "particle " << i;
            EXPECT_EQ(p->size, size) << "particle " << i;
            EXPECT_EQ(p->angle, angle) << "particle " << i;
            EXPECT_EQ(p->speed, speed) << "particle " << i;
            EXPECT_EQ(p->x, c.x);
            EXPECT_EQ(p->y, c.y);
            EXPECT_EQ(p->count, 0);
            EXPECT_EQ(p->colorful, c.colorful);
        }
    }
}

// The size ranges 4 ... 8 and 12 ... 36 do not overlap, so size alone sorts the mixed list. A
// spark's angle lies in π ... 2π, which makes sin(angle), and with it the per-step y change, never
// positive.
TEST_F(Particles, DrawsStayInTheirRangesAndHitSparksNeverFlyDown) {
    for (int i = 0; i < 300; ++i) {
        BurstOnHit(0, 0);
        BurstOnKill(0, 0);
    }
    size_t sparks = 0;
    for (const PARTICLE* p = particle_list.head; p != nullptr; p = p->next) {
        // Sizes tell the two apart: sparks are 4 ... 8, kill particles 12 ... 36.
        if (p->size <= 8) {
            ++sparks;
            EXPECT_GE(p->size, 4);
            EXPECT_GE(p->life, 4);
            EXPECT_LE(p->life, 7);
            EXPECT_GE(p->angle, 3.141592);
            EXPECT_LE(p->angle, 6.283184);
            EXPECT_GE(p->speed, 3);
            EXPECT_LE(p->speed, 10);
        } else {
            EXPECT_GE(p->size, 12);
            EXPECT_LE(p->size, 36);
            EXPECT_GE(p->life, 7);
            EXPECT_LE(p->life, 10);
            EXPECT_GE(p->angle, 0);
            EXPECT_LE(p->angle, 6.283184);
            EXPECT_GE(p->speed, 3);
            EXPECT_LE(p->speed, 15);
        }
    }
    // 300 rounds of two sparks each give 600.
    EXPECT_EQ(sparks, 600u);
}

// A particle with life L is still listed after L updates and is gone after the next one; life 4,
// for example, stays through step 4 and is removed at step 5. Every update adds (cos, sin)(angle)
// * speed. Step 1 must match exactly, and later steps must match within 1e-9 because the additions
// round.
TEST_F(Particles, AParticleLivesForLifeStepsAndGoesInTheNext) {
    AppearFlash(100, 100);
    BurstOnKill(200, 200);
    struct Start {
        double x, y, dx, dy;
        int life;
    };
    std::vector<Start> starts;  // in list order, which removals keep
    for (const PARTICLE* p : ListItems(particle_list)) {
        starts.push_back({p->x, p->y, std::cos(p->angle) * p->speed, std::sin(p->angle) * p->speed, p->life});
    }
    for (int step = 1; step <= 11; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        UpdateParticles();
        std::vector<Start> alive;
        for (const Start& s : starts) {
            // Survivors keep their relative order, so the model filters the starting list instead
            // of tracking links.
            if (step <= s.life) alive.push_back(s);
        }
        auto now = ListItems(particle_list);
        ASSERT_EQ(now.size(), alive.size());
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(now[i]->life, alive[i].life);
            EXPECT_EQ(now[i]->count, step);
            if (step == 1) {
                EXPECT_EQ(now[i]->x, alive[i].x + alive[i].dx);
                EXPECT_EQ(now[i]->y, alive[i].y + alive[i].dy);
            }
            EXPECT_NEAR(now[i]->x, alive[i].x + step * alive[i].dx, 1e-9);
            EXPECT_NEAR(now[i]->y, alive[i].y + step * alive[i].dy, 1e-9);
        }
    }
    EXPECT_TRUE(particle_list.Empty());  // every life here is at most 10
}

// Even far past the left edge and given a longer life, the head particle stays listed and advances
// by the same dx on each of 20 updates, so it neither slows down nor is culled at the edge.
TEST_F(Particles, ParticlesKeepTheirSpeedAndIgnoreTheScreenEdge) {
    BurstOnPlayerDeath(200, 500);
    PARTICLE* p = particle_list.head;
    p->x = -500;
    p->life = 20;
    const double dx = std::cos(p->angle) * p->speed;
    double x = p->x;
    for (int step = 1; step <= 20; ++step) {
        x += dx;
        UpdateParticles();
    }
    EXPECT_EQ(particle_list.head, p);
    EXPECT_NEAR(p->x, x, 1e-9);
}

// Each particle draws two boxes in list order, a fill and then an outline. A colourful particle
// takes one draw per drawing for its fill colour and gets a 0x800000 outline, while a plain one is
// green with black. With two colourful particles, each pass costs exactly two draws, and reseeding
// replays them.
TEST_F(Particles, ColourfulParticlesDrawOneColourEachTimeTheyAreDrawn) {
    AppearFlash(100, 100);  // 4 plain, drawn after
    BurstOnHit(50, 50);     // 2 colourful, at the head
    auto items = ListItems(particle_list);
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        InitRandom(TEST_SEED + pass);
        uint64_t before = RandDrawCount();
        auto boxes = BoxesDrawnBy([] { DrawParticles(); });
        EXPECT_EQ(RandDrawCount() - before, 2u);
        // Six particles at two boxes each.
        ASSERT_EQ(boxes.size(), 12u);
        InitRandom(TEST_SEED + pass);
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& fill = boxes[2 * i];
            const auto& outline = boxes[2 * i + 1];
            EXPECT_TRUE(fill.fill);
            EXPECT_FALSE(outline.fill);
            if (items[i]->colorful) {
                EXPECT_EQ(fill.color, particle_colors[RandInt(0, 6)]) << "particle " << i;
                EXPECT_EQ(outline.color, 0x800000u);
            } else {
                EXPECT_EQ(fill.color, 0x008000u);
                EXPECT_EQ(outline.color, 0x000000u);
            }
        }
    }
    // Appear flashes alone take no draws.
    particle_list.Clear();
    AppearFlash(100, 100);
    uint64_t before = RandDrawCount();
    DrawParticles();
    EXPECT_EQ(RandDrawCount(), before);
}

// The corners are (x - h, y - h) and (x + h, y + h), with h = size / 2 in integer division, and
// each coordinate is truncated toward zero after adding. For size 5 at -0.5, h is 2, -2.5 becomes
// -2 and 1.5 becomes 1. Truncating x before subtracting would give different corners.
TEST_F(Particles, CornersAreTruncatedTowardZero) {
    AppearFlash(0, 0);
    PARTICLE* p = particle_list.head;  // keep just this one
    // The particle is unlinked before Clear so that Clear leaves it out, and is then linked back
    // as the only particle.
    particle_list.Unlink(p);
    particle_list.Clear();
    particle_list.LinkAtHead(p);
    const struct {
        int size;
        double x, y;
        int x1, y1, x2, y2;
    } cases[] = {
        {4, -1.5, 10.5, -3, 8, 0, 12},
        {5, -1.5, 10.5, -3, 8, 0, 12},  // h = 5 / 2 = 2
        {5, -0.5, -0.5, -2, -2, 1, 1},
        {1, 7.9, -7.9, 7, -7, 7, -7},   // h = 0
        {60, 399.99, 599.99, 369, 569, 429, 629},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " at (" << c.x << ", " << c.y << ")");
        p->size = c.size;
        p->x = c.x;
        p->y = c.y;
        auto boxes = BoxesDrawnBy([] { DrawParticles(); });
        ASSERT_EQ(boxes.size(), 2u);
        // The fill and the outline share the same corners.
        for (const auto& box : boxes) {
            EXPECT_EQ(box.x1, c.x1);
            EXPECT_EQ(box.y1, c.y1);
            EXPECT_EQ(box.x2, c.x2);
            EXPECT_EQ(box.y2, c.y2);
        }
    }
}

}  // namespace
