// Pattern tests' harness: fires a pattern over an enemy's life and compares it with a model.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "enemy/enemy.h"
#include "fire/bullet.h"
#include "fire/patterns.h"
#include "fire/sub.h"
#include "player/player.h"
#include "world/random.h"

namespace pattern_test {

constexpr int LAST_COUNT = 200;
constexpr uint32_t SEED = 20240611u;

// Where the enemy stands and where the ship is, and the aim between them computed here.
struct Scene {
    double x;
    double y;
    double player_x;
    double player_y;

    double Aim() const { return std::atan2(player_y - y, player_x - x); }
    double AimFrom(double from_x, double from_y) const {
        return std::atan2(player_y - from_y, player_x - from_x);
    }
};

// The player below and to the right, so that no aim is a round angle.
constexpr Scene STANDARD_SCENE = {200, 150, 263, 512};

// One created object. `a` and `b` hold the class's own fields: ROLL radius and phase, SIN
// amplitude and phase, CURVE turn, ACCEL accel, SEC_CHASE fire_time; 0 otherwise.
struct Made {
    bool is_sub;
    int kind;
    double x;
    double y;
    double speed;
    double angle;
    double a = 0;
    double b = 0;
};

// What one call of the pattern created, in creation order (bullets before sub-emitters), and how
// many random numbers it took.
struct Firing {
    int count;
    std::vector<Made> made;
    uint64_t draws;
};

inline Made Record(const ENEMY_BULLET& bullet) {
    Made m{false, bullet.kind, bullet.x, bullet.y, bullet.speed, bullet.angle};
    if (auto* roll = dynamic_cast<const ENEMY_BULLET_ROLL*>(&bullet)) {
        m.a = roll->radius;
        m.b = roll->phase;
        EXPECT_EQ(roll->center_x, bullet.x);
        EXPECT_EQ(roll->center_y, bullet.y);
        EXPECT_EQ(roll->clockwise, 1);
    } else if (auto* sine = dynamic_cast<const ENEMY_BULLET_SIN*>(&bullet)) {
        m.a = sine->amplitude;
        m.b = sine->phase;
        EXPECT_EQ(sine->center_x, bullet.x);
        EXPECT_EQ(sine->center_y, bullet.y);
    } else if (auto* curve = dynamic_cast<const ENEMY_BULLET_CURVE*>(&bullet)) {
        m.a = curve->turn;
    } else if (auto* accel = dynamic_cast<const ENEMY_BULLET_ACCEL*>(&bullet)) {
        m.a = accel->accel;
    }
    return m;
}

inline Made Record(const ENEMY_SUB& sub) {
    EXPECT_EQ(sub.count, 0);
    EXPECT_EQ(sub.child, nullptr);
    Made m{true, sub.kind, sub.x, sub.y, sub.speed, sub.angle};
    if (auto* chase = dynamic_cast<const ENEMY_SUB_SEC_CHASE*>(&sub)) m.a = chase->fire_time;
    return m;
}

// The objects linked in front of `old_head`, oldest first.
template <typename T>
void AppendNewObjects(const ObjectList<T>& list, const T* old_head, std::vector<Made>& made) {
    std::vector<Made> newest_first;
    for (const T* object = list.head; object != old_head; object = object->next) {
        newest_first.push_back(Record(*object));
    }
    made.insert(made.end(), newest_first.rbegin(), newest_first.rend());
}

inline void ClearAll() {
    ClearEnemiesAndFire();
}

// Calls the pattern for count 0 ... LAST_COUNT from a standing enemy; keeps the calls that
// created something or drew a number.
inline std::vector<Firing> FireOverLife(int pattern, const Scene& scene, uint32_t seed = SEED) {
    ClearAll();
    player_x = scene.player_x;
    player_y = scene.player_y;
    InitRandom(seed);
    ENEMY_BODY* enemy = NewEnemyStopToBack(scene.x, scene.y, pattern);
    std::vector<Firing> firings;
    for (int count = 0; count <= LAST_COUNT; ++count) {
        enemy->count = count;
        const ENEMY_BULLET* old_bullets = bullet_list.head;
        const ENEMY_SUB* old_subs = sub_list.head;
        uint64_t before = RandDrawCount();
        fire_pattern_table[pattern](*enemy);
        Firing firing{count, {}, RandDrawCount() - before};
        AppendNewObjects(bullet_list, old_bullets, firing.made);
        AppendNewObjects(sub_list, old_subs, firing.made);
        // A pattern only creates: the enemy and the player stay as they were.
        EXPECT_EQ(enemy->count, count);
        EXPECT_EQ(enemy->x, scene.x);
        EXPECT_EQ(enemy->y, scene.y);
        EXPECT_EQ(enemy_list.Size(), 1u);
        EXPECT_EQ(player_x, scene.player_x);
        EXPECT_EQ(player_y, scene.player_y);
        if (!firing.made.empty() || firing.draws != 0) firings.push_back(firing);
    }
    ClearAll();
    return firings;
}

// A model of one pattern, written out apart from the catalogue's code: what a call at `count`
// creates, drawing its random numbers with RandUnit() in the stated order.
using Model = std::function<std::vector<Made>(int count, const Scene& scene)>;

inline std::vector<Firing> ModelOverLife(const Model& model, const Scene& scene, uint32_t seed = SEED) {
    InitRandom(seed);
    std::vector<Firing> firings;
    for (int count = 0; count <= LAST_COUNT; ++count) {
        uint64_t before = RandDrawCount();
        Firing firing{count, model(count, scene), 0};
        firing.draws = RandDrawCount() - before;
        if (!firing.made.empty() || firing.draws != 0) firings.push_back(firing);
    }
    return firings;
}

inline std::vector<int> CountsOf(const std::vector<Firing>& firings) {
    std::vector<int> counts;
    for (const Firing& f : firings) counts.push_back(f.count);
    return counts;
}

inline void ExpectSameFirings(const std::vector<Firing>& actual, const std::vector<Firing>& expected) {
    ASSERT_EQ(CountsOf(actual), CountsOf(expected)) << "firing counts";
    for (size_t f = 0; f < actual.size(); ++f) {
        const Firing& got = actual[f];
        const Firing& want = expected[f];
        SCOPED_TRACE(testing::Message() << "count " << got.count);
        EXPECT_EQ(got.draws, want.draws) << "random draws";
        ASSERT_EQ(got.made.size(), want.made.size()) << "objects created";
        for (size_t i = 0; i < got.made.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "object " << i);
            const Made& g = got.made[i];
            const Made& w = want.made[i];
            EXPECT_EQ(g.is_sub, w.is_sub);
            EXPECT_EQ(g.kind, w.kind);
            EXPECT_DOUBLE_EQ(g.x, w.x);
            EXPECT_DOUBLE_EQ(g.y, w.y);
            EXPECT_DOUBLE_EQ(g.speed, w.speed);
            EXPECT_DOUBLE_EQ(g.angle, w.angle);
            EXPECT_DOUBLE_EQ(g.a, w.a);
            EXPECT_DOUBLE_EQ(g.b, w.b);
        }
    }
}

// Schedules listed out as the pattern rows write them: `from`, `from + step`, ... below `to_exclusive`.
inline std::vector<int> Steps(int from, int to_exclusive, int step) {
    std::vector<int> counts;
    for (int c = from; c < to_exclusive; c += step) counts.push_back(c);
    return counts;
}

inline std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline bool In(int count, const std::vector<int>& counts) {
    return std::find(counts.begin(), counts.end(), count) != counts.end();
}

// What each constructor creates, one record per object.
inline Made Normal(double x, double y, double speed, double angle) {
    return {false, BULLET_CLASS_NORMAL, x, y, speed, angle};
}
inline Made AimedFrom(const Scene& s, double x, double y, double speed) {
    return Normal(x, y, speed, s.AimFrom(x, y));
}
inline Made Curve(double x, double y, double speed, double angle, double turn) {
    return {false, BULLET_CLASS_CURVE, x, y, speed, angle, turn};
}
inline Made Accel(double x, double y, double speed, double angle, double accel) {
    return {false, BULLET_CLASS_ACCEL, x, y, speed, angle, accel};
}
inline Made Stall(double x, double y, double speed, double angle) {
    return {false, BULLET_CLASS_STALL, x, y, speed, angle};
}
inline Made Sin(double x, double y, double speed, double angle, double amplitude, double phase) {
    return {false, BULLET_CLASS_SIN, x, y, speed, angle, amplitude, phase};
}
inline Made Tatenaga(double x, double y, double speed, double angle) {
    return {true, SUB_CLASS_TATENAGA, x, y, speed, angle};
}
inline Made SecChase(double x, double y, double speed, double angle) {
    return {true, SUB_CLASS_SEC_CHASE, x, y, speed, angle, 60};
}
inline Made SecVer(double x, double y, double speed, double angle) {
    return {true, SUB_CLASS_SEC_VER, x, y, speed, angle};
}

inline void AddRing(std::vector<Made>& out, int n, double x, double y, double speed, double base) {
    for (int i = 0; i < n; ++i) out.push_back(Normal(x, y, speed, base + ((360.0 / n) * i / 360) * 2 * PI));
}

inline void AddRollRing(std::vector<Made>& out, int n, double x, double y, double speed, double angle,
                        double radius) {
    for (int i = 0; i < n; ++i) {
        double phase = (i * 360.0 / n / 360) * 2 * PI;
        out.push_back({false, BULLET_CLASS_ROLL, x, y, speed, angle, radius, phase});
    }
}

// 64 bullets, each drawing its angle and then its speed.
inline void AddBurst64(std::vector<Made>& out, double x, double y) {
    for (int i = 0; i < 64; ++i) {
        double angle = RandUnit() * 6.283184;
        double speed = RandUnit() * 2 + 1.5;
        out.push_back(Normal(x, y, speed, angle));
    }
}

struct PatternCase {
    int pattern;
    Model model;
    Scene scene = STANDARD_SCENE;
};

inline std::ostream& operator<<(std::ostream& os, const PatternCase& c) {
    return os << "pattern " << c.pattern;
}

inline std::string CaseName(const testing::TestParamInfo<PatternCase>& info) {
    return "Pattern" + std::to_string(info.param.pattern);
}

// Each kind's test file derives its own fixture from this and instantiates it with its models.
class PatternModelTest : public testing::TestWithParam<PatternCase> {
protected:
    void TearDown() override { ClearAll(); }
};

inline void CheckAgainstModel(const PatternCase& c) {
    std::vector<Firing> expected = ModelOverLife(c.model, c.scene);
    std::vector<Firing> actual = FireOverLife(c.pattern, c.scene);
    ASSERT_FALSE(expected.empty()) << "the model never fires";
    ExpectSameFirings(actual, expected);
}

// What one pattern made at `count`, for the edge-case tests; empty when it did not fire.
inline std::vector<Made> MadeAt(const std::vector<Firing>& firings, int count) {
    for (const Firing& f : firings) {
        if (f.count == count) return f.made;
    }
    return {};
}

}  // namespace pattern_test
