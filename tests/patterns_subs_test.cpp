// Fire patterns that leave sub-emitters: lines, pincers, fans, crosses, chasers and shedders.
#include "tests/pattern_harness.h"

namespace {
using namespace pattern_test;

// Each case models a pattern that leaves sub-emitters rather than plain bullets: Tatenaga lines,
// SecChase and SecVer kinds, listed per firing count. CheckAgainstModel compares each model with
// the live pattern over the enemy's life. Several models draw random numbers, and they draw them
// in the order the pattern must. The edge tests pin that order from raw draws for pattern 71 and
// by draw counts for pattern 15. BesideAim gives the two points either side of the enemy's line to
// the player that the pincer patterns fire from.
class SubPattern : public PatternModelTest {};

const std::vector<int> THREE_TIMES = {30, 90, 150};

// The points `d` pixels either side of the line to the player.
struct Points {
    double x1, y1, x2, y2;
};

// (sin, -cos) of the aim angle is perpendicular to the aim direction (cos, sin), so the two points
// lie d away across the line. With the enemy at (200, 150) and the player at (200, 500), the aim
// is PI/2, giving (230, 150) and (170, 150), as the pattern 13 edge test expects.
Points BesideAim(const Scene& s, double d) {
    double sn = std::sin(s.Aim());
    double cs = std::cos(s.Aim());
    return {s.x + d * sn, s.y - d * cs, s.x - d * sn, s.y + d * cs};
}

const PatternCase SUB_CASES[] = {
    {6,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, THREE_TIMES)) return {};
         return {Tatenaga(s.x, s.y, 2, s.Aim())};
     }},
    {13,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, THREE_TIMES)) return {};
         Points p = BesideAim(s, 30);
         // Each side point aims from its own position, not from the enemy's; the edge test checks
         // the offsets against 8 * PI / 180 around each of these own aims.
         double a1 = s.AimFrom(p.x1, p.y1);
         double a2 = s.AimFrom(p.x2, p.y2);
         return {Tatenaga(p.x1, p.y1, 2, a1 - 0.13962631111111112),
                 Tatenaga(p.x1, p.y1, 2, a1 + 0.13962631111111112),
                 Tatenaga(p.x2, p.y2, 2, a2 - 0.13962631111111112),
                 Tatenaga(p.x2, p.y2, 2, a2 + 0.13962631111111112)};
     }},
    {14,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, THREE_TIMES)) return {};
         Points p = BesideAim(s, 10);
         // Both lines keep the enemy's aim, so they run parallel, 20 pixels apart.
         return {Tatenaga(p.x1, p.y1, 2, s.Aim()), Tatenaga(p.x2, p.y2, 2, s.Aim())};
     }},
    {67,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, THREE_TIMES)) return {};
         Points p = BesideAim(s, 5);
         return {Tatenaga(p.x1, p.y1, 3, s.Aim()), Tatenaga(p.x2, p.y2, 3, s.Aim())};
     }},
    {68,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, THREE_TIMES)) return {};
         Points p = BesideAim(s, 30);
         double a1 = s.AimFrom(p.x1, p.y1);
         double a2 = s.AimFrom(p.x2, p.y2);
         // Three lines per side point: one straight at the player from that point and one turned
         // each way by d.
         const double d = 0.34906577777777775;
         return {Tatenaga(p.x1, p.y1, 2, a1 - d), Tatenaga(p.x1, p.y1, 2, a1),
                 Tatenaga(p.x1, p.y1, 2, a1 + d), Tatenaga(p.x2, p.y2, 2, a2 - d),
                 Tatenaga(p.x2, p.y2, 2, a2),     Tatenaga(p.x2, p.y2, 2, a2 + d)};
     }},
    {69,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 40, 90, 100, 150, 160})) return {};
         // One random base per firing turns the whole fan; i * 1.2566368 over i = 0..4 steps
         // through five equal parts of 6.283184 (5 * 1.2566368 = 6.283184).
         double b = RandUnit() * 6.283184;
         std::vector<Made> out;
         for (int i = 0; i <= 4; ++i) out.push_back(Tatenaga(s.x, s.y, 3.5, i * 1.2566368 + b));
         return out;
     }},
    {70,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, Steps(30, 90, 5))) return {};
         // The draws go into named values first because C++ leaves the order of argument
         // evaluation unspecified; u1 sets the angle and u2 the speed, in the pattern's order. The
         // angle offset u1 * 0.5235986666666667 - 0.26179933333333333 is centred on the aim, since
         // the subtracted value is half the factor.
         double u1 = RandUnit();
         double u2 = RandUnit();
         return {
             Tatenaga(s.x, s.y, 1.5 + 2.5 * u2, s.Aim() - (u1 * 0.5235986666666667 - 0.26179933333333333))};
     }},
    {71,
     [](int count, const Scene& s) -> std::vector<Made> {
         std::vector<Made> out;
         // AddBurst64 builds the burst at count 30, which the edge test shows makes 64
         // sub-emitters from 128 draws; the 16 lines at count 40 follow, two draws each.
         if (count == 30) AddBurst64(out, s.x, s.y);
         if (count == 40) {
             for (int i = 0; i < 16; ++i) {
                 double u1 = RandUnit();
                 double u2 = RandUnit();
                 out.push_back(Tatenaga(s.x, s.y, 1.5 + 2.5 * u2, u1 * 6.283184));
             }
         }
         return out;
     }},
    {75,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 90})) return {};
         std::vector<Made> out;
         // k runs 20, 40, ... 160 degrees: eight lines at 20-degree steps.
         for (int k = 20; k <= 160; k += 20) out.push_back(Tatenaga(s.x, s.y, 3, ((k / 360.0) * 2) * PI));
         return out;
     }},
    {79,
     [](int count, const Scene& s) -> std::vector<Made> {
         int offset;
         if (In(count, {30, 60, 90})) {
             offset = 0;
         } else if (In(count, {40, 70, 100})) {
             offset = 45;
         } else {
             return {};
         }
         std::vector<Made> out;
         for (int k : {0, 360, 720, 1080})
             out.push_back(Tatenaga(s.x, s.y, 3, ((k / 4 + offset) / 360.0 * 2) * PI));
         return out;
     }},
    {15,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, Steps(20, 140, 5))) return {};
         // RandBool is drawn before RandRange, two draws per firing, as the edge test checks; 1
         // picks the range starting at PI, anything else the range ending at 6.283184.
         int b = RandBool();
         double angle = b == 1 ? RandRange(PI, 3.665190666666667) : RandRange(5.759585333333334, 6.283184);
         return {SecChase(s.x, s.y, 3.5, angle)};
     }},
    {16,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, Steps(20, 140, 5))) return {};
         return {SecChase(s.x, s.y, 3, RandUnit() * PI)};
     }},
    {17,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 120})) return {};
         std::vector<Made> out;
         // Sixteen chasers 22.5 degrees apart, covering the turn once.
         for (int i = 0; i <= 15; ++i) out.push_back(SecChase(s.x, s.y, 3, ((i * 22.5) / 360 * 2) * PI));
         return out;
     }},
    {18,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (count != 20) return {};
         // Fired at count 20 only: a pair straddling the aim by one offset each way.
         return {SecVer(s.x, s.y, 2.5, s.Aim() + 0.17453288888888888),
                 SecVer(s.x, s.y, 2.5, s.Aim() - 0.17453288888888888)};
     }},
    {19,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (count != 20) return {};
         std::vector<Made> out;
         // i * 360 / 6 is integer arithmetic giving 0, 60, 120, 180, 240, 300: six SecVer lines
         // evenly around the turn.
         for (int i = 0; i <= 5; ++i) out.push_back(SecVer(s.x, s.y, 2.5, ((i * 360 / 6) / 360.0 * 2) * PI));
         return out;
     }},
};

TEST_P(SubPattern, MatchesItsModelOverTheEnemysLife) { CheckAgainstModel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Catalogue, SubPattern, testing::ValuesIn(SUB_CASES), CaseName);

class SubEdges : public testing::Test {
protected:
    void TearDown() override { ClearAll(); }
};

TEST_F(SubEdges, Pattern13WithThePlayerBelowPlacesItsPairsBesideTheEnemy) {
    // The enemy sits at (200, 150) and the player at (200, 500), straight below, so BesideAim
    // offsets purely along x.
    const Scene below = {200, 150, 200, 500};
    std::vector<Made> made = MadeAt(FireOverLife(13, below), 30);
    ASSERT_EQ(made.size(), 4u);
    const double eight = 8 * PI / 180;
    const struct {
        double x;
        double offset;
    } expected[] = {{230, -eight}, {230, eight}, {170, -eight}, {170, eight}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "sub-emitter " << i);
        EXPECT_EQ(made[i].kind, SUB_CLASS_TATENAGA);
        EXPECT_NEAR(made[i].x, expected[i].x, 1e-4);
        EXPECT_NEAR(made[i].y, 150, 1e-4);
        // The aim is recomputed from each sub-emitter's own position, so the check fails if the
        // pattern aimed from the enemy instead.
        double own_aim = std::atan2(500 - made[i].y, 200 - made[i].x);
        EXPECT_DOUBLE_EQ(made[i].angle, own_aim + expected[i].offset);
        EXPECT_EQ(made[i].speed, 2);
    }
}

// Worked from the raw draws: after the burst's 128, each line takes its angle, then its speed.
TEST_F(SubEdges, Pattern71DrawsEachLinesAngleBeforeItsSpeed) {
    // The raw values come from a fresh InitRandom(SEED) stream; comparing them with the pattern's
    // results relies on FireOverLife running the pattern from that same seed.
    InitRandom(SEED);
    std::vector<uint32_t> raw;
    for (int i = 0; i < 128 + 32; ++i) raw.push_back(Rand32());
    std::vector<Firing> firings = FireOverLife(71, STANDARD_SCENE);
    // ASSERT here because firings[1] is indexed below.
    ASSERT_EQ(CountsOf(firings), (std::vector<int>{30, 40}));
    EXPECT_EQ(firings[0].draws, 128u);
    EXPECT_EQ(firings[0].made.size(), 64u);
    EXPECT_EQ(firings[1].draws, 32u);
    ASSERT_EQ(firings[1].made.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(testing::Message() << "line " << i);
        const Made& m = firings[1].made[i];
        EXPECT_EQ(m.kind, SUB_CLASS_TATENAGA);
        // Line i's angle comes from draw 128 + 2i and its speed from the draw right after it.
        EXPECT_DOUBLE_EQ(m.angle, UnitFromRaw(raw[128 + 2 * i]) * 6.283184);
        EXPECT_DOUBLE_EQ(m.speed, 1.5 + 2.5 * UnitFromRaw(raw[128 + 2 * i + 1]));
    }
}

TEST_F(SubEdges, Pattern79AlternatesUprightAndDiagonalCrosses) {
    std::vector<Firing> firings = FireOverLife(79, STANDARD_SCENE);
    ASSERT_EQ(CountsOf(firings), (std::vector<int>{30, 40, 60, 70, 90, 100}));
    for (const Firing& f : firings) ASSERT_EQ(f.made.size(), 4u) << "count " << f.count;
    const double upright[] = {0, 90, 180, 270};
    const double diagonal[] = {45, 135, 225, 315};
    for (int count : {30, 60, 90}) {
        std::vector<Made> made = MadeAt(firings, count);
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(made[i].angle, upright[i] * PI / 180) << count;
    }
    for (int count : {40, 70, 100}) {
        std::vector<Made> made = MadeAt(firings, count);
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(made[i].angle, diagonal[i] * PI / 180) << count;
    }
}

TEST_F(SubEdges, Pattern15LeavesSidewaysAndSlightlyUpToBothSides) {
    std::vector<Firing> firings = FireOverLife(15, STANDARD_SCENE);
    ASSERT_EQ(firings.size(), 24u);
    int left = 0;
    int right = 0;
    for (const Firing& f : firings) {
        ASSERT_EQ(f.made.size(), 1u);
        EXPECT_EQ(f.draws, 2u);
        double a = f.made[0].angle;
        // Any angle outside the left range must fall in the right one; both counters must end
        // non-zero, so 24 firings that all chose one side fail.
        if (a >= PI && a <= 3.665190666666667) {
            ++left;
        } else {
            EXPECT_GE(a, 5.759585333333334);
            EXPECT_LE(a, 6.283184);
            ++right;
        }
        // The a field of every chaser is expected to be 60, which the failure message names
        // fire_time.
        EXPECT_EQ(f.made[0].a, 60) << "fire_time";
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}
}  // namespace
