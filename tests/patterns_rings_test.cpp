// Fire patterns that ignore the player: rings, the spiral, crosses, the swing, drops and guns.
#include "tests/pattern_harness.h"

namespace {
using namespace pattern_test;

class RingPattern : public PatternModelTest {};

// Deg turns degrees into radians using the harness's PI.
double Deg(double degrees) { return degrees * PI / 180; }

const PatternCase RING_CASES[] = {
    {4,
     [](int count, const Scene& s) -> std::vector<Made> {
         std::vector<Made> out;
         // The sixteen-bullet ring starts on the aim. The test at 531 shows that bullet 8 points
         // the opposite way.
         if (In(count, {30, 90, 150})) AddRing(out, 16, s.x, s.y, 2, s.Aim());
         return out;
     }},
    {8,
     [](int count, const Scene& s) -> std::vector<Made> {
         std::vector<Made> out;
         // Each firing makes one draw, which turns the whole ring.
         if (In(count, {30, 90, 150})) AddRing(out, 16, s.x, s.y, 2, RandUnit() * 6.283184);
         return out;
     }},
    {28,
     [](int count, const Scene& s) -> std::vector<Made> {
         std::vector<Made> out;
         // This is the same as pattern 8 but with 32 bullets.
         if (In(count, {30, 90, 150})) AddRing(out, 32, s.x, s.y, 2, RandUnit() * 6.283184);
         return out;
     }},
    {7,
     [](int count, const Scene& s) -> std::vector<Made> {
         // This fires on every count from 30 to 90 inclusive, which is 61 firings.
         if (count < 30 || count > 90) return {};
         // At count 30 the angle is 2π, not 0, because it is never wrapped. Each later count adds
         // 2π/30, which is 12 degrees.
         return {Normal(s.x, s.y, 2, (2 * count) * PI / 30)};
     }},
    {31,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, Steps(30, 91, 2))) return {};
         std::vector<Made> out;
         for (int i = 0; i <= 3; ++i) {
             // At count 30 this gives 0, 90, 180 and 270. Each count adds 3 degrees, so firings
             // two counts apart turn by 6 degrees.
             int numerator = 3 * count + 90 * i - 90;
             out.push_back(Normal(s.x, s.y, 2, (numerator / 360.0 * 2) * PI));
         }
         return out;
     }},
    {32,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, Steps(30, 91, 2))) return {};
         std::vector<Made> out;
         for (int i = 0; i <= 3; ++i) {
             // At count 30 this also gives 0. Here each count adds 12 degrees, so successive
             // firings turn by 24.
             int numerator = 12 * count + 90 * i - 360;
             out.push_back(Normal(s.x, s.y, 2, (numerator / 360.0 * 2) * PI));
         }
         return out;
     }},
    {56,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, Steps(30, 91, 2))) return {};
         // At count 30 the numerator is 0 and the cosine is 1, giving 1.5708 + 1.0472. At count 50
         // the numerator is 180 and the cosine is -1, giving 1.5708 - 1.0472. At count 40 the
         // cosine is 0, leaving 1.570796.
         int numerator = 9 * count - 270;
         return {Normal(s.x, s.y, 2, std::cos((numerator / 360.0 * 2) * PI) * 1.0471973333333333 + 1.570796)};
     }},
    {72,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (!In(count, {30, 60, 90, 120, 150})) return {};
         // The speed is a widened float, and the fixed angle ignores both the aim and the count.
         return {Normal(s.x, s.y, 1.2000000476837158, 1.570796)};
     }},
    {73,
     [](int count, const Scene& s) -> std::vector<Made> {
         // Counts 30 to 85 in steps of five give 12 firings.
         if (!In(count, Steps(30, 90, 5))) return {};
         return {Normal(s.x, s.y, 3.5, 1.570796)};
     }},
    {74,
     [](int count, const Scene& s) -> std::vector<Made> {
         if (count != 30) return {};
         std::vector<Made> out;
         // The gun at x - 15 comes first. Its 18 bullets fill indexes 0 to 17, direction by
         // direction, with six speeds each.
         for (int a : {90, 120, 150}) {
             for (int i = 0; i <= 5; ++i) {
                 out.push_back(Normal(s.x - 15, s.y, 2 + i * 0.4000000059604645, (a / 360.0 * 2) * PI));
             }
         }
         // The gun at x + 15 mirrors the first gun's directions and fills indexes 18 to 35.
         for (int a : {90, 60, 30}) {
             for (int i = 0; i <= 5; ++i) {
                 out.push_back(Normal(s.x + 15, s.y, 2 + i * 0.4000000059604645, (a / 360.0 * 2) * PI));
             }
         }
         return out;
     }},
    {76,
     [](int count, const Scene& s) -> std::vector<Made> {
         // Counts 30 to 90 in steps of three give 21 firings.
         if (!In(count, Steps(30, 91, 3))) return {};
         std::vector<Made> out;
         // The right gun's base turns up by 6 degrees per count, and the left gun's base turns
         // down at the same rate. At count 30 they start at 0 and 180.
         int right = 6 * (count - 30);
         for (int d : {right, right + 120, right + 240}) {
             // These angles are never wrapped, so values such as 420 degrees are expected as they
             // stand.
             out.push_back(Normal(s.x + 20, s.y, 2, (d / 360.0 * 2) * PI));
         }
         int left = 6 * (60 - count);
         for (int d : {left, left + 120, left + 240}) {
             out.push_back(Normal(s.x - 20, s.y, 2, (d / 360.0 * 2) * PI));
         }
         return out;
     }},
};

TEST_P(RingPattern, MatchesItsModelOverTheEnemysLife) { CheckAgainstModel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Catalogue, RingPattern, testing::ValuesIn(RING_CASES), CaseName);

class RingEdges : public testing::Test {
protected:
    void TearDown() override { ClearAll(); }
};

std::vector<double> AnglesOf(const std::vector<Made>& made) {
    std::vector<double> angles;
    for (const Made& m : made) angles.push_back(m.angle);
    return angles;
}

// A failed size ASSERT only leaves this helper. The calling test then goes on to its next line.
void ExpectAngles(const std::vector<Made>& made, const std::vector<double>& degrees) {
    ASSERT_EQ(made.size(), degrees.size());
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_DOUBLE_EQ(made[i].angle, Deg(degrees[i])) << "bullet " << i;
}

TEST_F(RingEdges, Pattern7SpiralStartsPointingRightAndTurnsTwelveDegreesAFrame) {
    std::vector<Firing> firings = FireOverLife(7, STANDARD_SCENE);
    ASSERT_EQ(firings.size(), 61u);
    EXPECT_EQ(firings.front().count, 30);
    EXPECT_EQ(firings.back().count, 90);
    ASSERT_EQ(firings.front().made.size(), 1u);
    EXPECT_DOUBLE_EQ(firings.front().made[0].angle, 2 * PI);
    for (size_t i = 1; i < firings.size(); ++i) {
        ASSERT_EQ(firings[i].made.size(), 1u);
        // The step between successive firings is compared with a small tolerance rather than
        // checked exactly.
        EXPECT_NEAR(firings[i].made[0].angle - firings[i - 1].made[0].angle, Deg(12), 1e-12);
    }
}

TEST_F(RingEdges, CrossesStartUprightAndTurnAtTheirOwnRates) {
    std::vector<Firing> slow = FireOverLife(31, STANDARD_SCENE);
    std::vector<Firing> fast = FireOverLife(32, STANDARD_SCENE);
    EXPECT_EQ(slow.size(), 31u);
    EXPECT_EQ(fast.size(), 31u);
    ExpectAngles(MadeAt(slow, 30), {0, 90, 180, 270});
    ExpectAngles(MadeAt(slow, 32), {6, 96, 186, 276});
    ExpectAngles(MadeAt(fast, 30), {0, 90, 180, 270});
    ExpectAngles(MadeAt(fast, 32), {24, 114, 204, 294});
}

TEST_F(RingEdges, Pattern56SwingsBetween150And30Degrees) {
    std::vector<Firing> firings = FireOverLife(56, STANDARD_SCENE);
    EXPECT_EQ(firings.size(), 31u);
    const struct {
        int count;
        double degrees;
    } points[] = {{30, 150}, {50, 30}, {70, 150}, {90, 30}};
    for (const auto& p : points) {
        std::vector<Made> made = MadeAt(firings, p.count);
        ASSERT_EQ(made.size(), 1u) << "count " << p.count;
        EXPECT_NEAR(made[0].angle, Deg(p.degrees), 1e-9) << "count " << p.count;
    }
    std::vector<Made> middle = MadeAt(firings, 40);
    ASSERT_EQ(middle.size(), 1u);
    // This checks the midpoint between the extremes, where the cosine is zero.
    EXPECT_NEAR(middle[0].angle, Deg(90), 1e-6);
}

TEST_F(RingEdges, Pattern74FiresThirtySixBulletsFromTwoGuns) {
    std::vector<Firing> firings = FireOverLife(74, STANDARD_SCENE);
    ASSERT_EQ(firings.size(), 1u);
    const std::vector<Made>& made = firings[0].made;
    ASSERT_EQ(made.size(), 36u);
    const double left_degrees[] = {90, 120, 150};
    const double right_degrees[] = {90, 60, 30};
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(testing::Message() << "bullet " << i);
        EXPECT_EQ(made[i].x, STANDARD_SCENE.x - 15);
        EXPECT_EQ(made[i + 18].x, STANDARD_SCENE.x + 15);
        EXPECT_EQ(made[i].y, STANDARD_SCENE.y);
        EXPECT_DOUBLE_EQ(made[i].angle, Deg(left_degrees[i / 6]));
        EXPECT_DOUBLE_EQ(made[i + 18].angle, Deg(right_degrees[i / 6]));
        EXPECT_EQ(made[i].speed, 2 + (i % 6) * static_cast<double>(0.4f));
    }
}

TEST_F(RingEdges, Pattern76GunsTurnOppositeWays) {
    std::vector<Firing> firings = FireOverLife(76, STANDARD_SCENE);
    EXPECT_EQ(firings.size(), 21u);
    std::vector<Made> first = MadeAt(firings, 30);
    // The right gun's three bullets come first, then the left gun's, and the left gun's last angle
    // stays at 420.
    ExpectAngles(first, {0, 120, 240, 180, 300, 420});
    ASSERT_EQ(first.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first[i].x, STANDARD_SCENE.x + 20);
        EXPECT_EQ(first[i + 3].x, STANDARD_SCENE.x - 20);
    }
    ExpectAngles(MadeAt(firings, 33), {18, 138, 258, 162, 282, 402});
}

TEST_F(RingEdges, Pattern4RingStartsAtThePlayer) {
    std::vector<double> angles = AnglesOf(MadeAt(FireOverLife(4, STANDARD_SCENE), 90));
    ASSERT_EQ(angles.size(), 16u);
    EXPECT_DOUBLE_EQ(angles[0], STANDARD_SCENE.Aim());
    // Bullet 8, half of the sixteen-bullet ring, lies π away from bullet 0.
    EXPECT_NEAR(angles[8] - angles[0], PI, 1e-12);
}
}  // namespace
