// Snapshots: taking one, wrecking the game and restoring it changes nothing of the run; every state
// the game reaches is restorable; damaged and hostile snapshots are refused and leave the game as
// it was.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "core/fnv.h"
#include "enemy/enemy.h"
#include "fire/bullet.h"
#include "fire/sub.h"
#include "player/player.h"
#include "run/records/key_script.h"
#include "shell/state.h"
#include "run/state/snapshot.h"
#include "run/state/trace.h"
#include "shell/game.h"
#include "world/high_scores.h"
#include "world/random.h"
#include "tests/game_fixture.h"
#include "world/particles.h"

namespace {
std::string ReadSource(const std::string& path) {
    std::ifstream in(std::string(VANDREL_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SnapshotTest : public GameTest {
protected:
    // Runs the bot's stage 9 keys and returns the trace; `at_pass` runs in the pass hook.
    std::vector<std::string> Trace(const std::function<void(int64_t)>& at_pass) {
        return Trace("tests/golden/bot_stage9.keys", 7009, 4423, at_pass);
    }
    std::vector<std::string> Trace(const std::string& keys, uint32_t seed, int64_t frames,
                                   const std::function<void(int64_t)>& at_pass) {
        KeyScript script;
        std::string error;
        EXPECT_TRUE(ParseKeyScript(ReadSource(keys), script, error)) << error;
        // A platform of its own: one whose pass limit ended a run stays closed.
        HeadlessPlatform machine{1000};
        machine.SetRecording(false);
        SetPlatform(&machine);
        machine.SetPassCallback([&machine, script, frames, pass = int64_t(-1)](int64_t) mutable {
            ++pass;
            machine.ReleaseAllKeys();
            KeySet keys = script.KeysAt(pass);
            for (int i = 0; i < SCRIPT_KEY_COUNT; ++i) {
                if (keys & (1u << i)) machine.SetKey(script_key_codes[i], true);
            }
            return pass < frames;
        });
        std::vector<std::string> trace;
        SetPassHook([&](int64_t pass) {
            if (at_pass) at_pass(pass);
            trace.push_back(TraceLine(pass));
        });
        ResetGameGlobals();
        SetSeedOverride(seed);
        RandomState random = SaveRandomState();
        random.draws = 0;  // counted from program start otherwise
        RestoreRandomState(random);
        GameMain();
        SetPassHook(nullptr);
        SetPlatform(&platform);
        return trace;
    }
};

// The text with its check line worked out anew, as an editor who knows the format would.
std::string Rechecked(const std::string& text) {
    const size_t at = text.find("\ncheck ") + 1;
    Fnv1a check;
    check.Bytes(text.data(), at);
    char line[32];
    std::snprintf(line, sizeof line, "check %016" PRIx64, check.h);
    return text.substr(0, at) + line + text.substr(text.find('\n', at));
}

// The bits of a double as the snapshot writes them.
std::string Bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char word[24];
    std::snprintf(word, sizeof word, "%016" PRIx64, bits);
    return word;
}

// Everything a snapshot covers, thrown away or moved on.
void Wreck() {
    ClearBullets();
    ClearEnemies();
    particle_list.Clear();
    for (int i = 0; i < 1000; ++i) Rand32();
    player_x = -5;
    score = 123456;
    game_state = STATE_MENU;
}
}  // namespace

TEST_F(SnapshotTest, RestoringEvery997thPassLeavesTheRunUnchanged) {
    const std::vector<std::string> straight = Trace(nullptr);
    int restores = 0, in_play = 0, with_subs = 0;
    const std::vector<std::string> restored = Trace([&](int64_t pass) {
        // Also once with sub-emitters riding their bullets, none of which fall on a 997th pass.
        if (pass % 997 != 0 && (with_subs > 0 || sub_list.Empty())) return;
        const std::string snapshot = TakeSnapshot(pass);
        const uint64_t digest = StateDigest();
        const std::string line = TraceLine(pass);
        in_play += game_state == STATE_PLAY && bullet_list.Size() > 0;
        with_subs += !sub_list.Empty();
        Wreck();
        int64_t back = -1;
        std::string error;
        ASSERT_TRUE(RestoreSnapshot(snapshot, back, error)) << error;
        EXPECT_EQ(back, pass);
        EXPECT_EQ(StateDigest(), digest);
        EXPECT_EQ(TraceLine(pass), line);
        EXPECT_EQ(TakeSnapshot(pass), snapshot);
        ++restores;
    });
    EXPECT_EQ(restores, 6);
    EXPECT_EQ(in_play, 2);  // the others after the game over, with the field still full
    EXPECT_EQ(with_subs, 1);
    ASSERT_EQ(restored.size(), straight.size());
    for (size_t i = 0; i < straight.size(); ++i) ASSERT_EQ(restored[i], straight[i]) << "pass " << i;
}

TEST_F(SnapshotTest, DamagedSnapshotsAreRefusedAndChangeNothing) {
    std::string good;
    Trace([&](int64_t pass) {
        if (good.empty() && !sub_list.Empty() && !enemy_list.Empty()) good = TakeSnapshot(pass);
    });
    ASSERT_NE(good.find("\nS "), std::string::npos) << "the fixture needs a sub-emitter";
    auto replace_line = [&](const std::string& tag, const std::string& with) {
        size_t at = good.find("\n" + tag);
        size_t end = good.find('\n', at + 1);
        return good.substr(0, at + 1) + with + good.substr(end);
    };
    auto edit_field = [&](const std::string& tag, int field, const std::string& value) {
        size_t at = good.find("\n" + tag) + 1;
        size_t end = good.find('\n', at);
        std::istringstream words(good.substr(at, end - at));
        std::string line, word;
        for (int i = 0; words >> word; ++i) line += (line.empty() ? "" : " ") + (i == field ? value : word);
        return good.substr(0, at) + line + good.substr(end);
    };
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"empty", "", "not a vandrel snapshot"},
        {"later format", "vandrel snapshot 9\n" + good.substr(good.find('\n') + 1), "snapshot format 9 is not"},
        {"cut short", good.substr(0, good.size() / 2), "snapshot line"},
        {"no end", good.substr(0, good.rfind("end")), "missing 'end'"},
        {"stage out of range", edit_field("game", 2, "10"), "stage out of range"},
        {"unknown bullet class", edit_field("B", 1, "6"), "unknown bullet class"},
        {"fire pattern outside the table", edit_field("E", 6, "100"), "fire pattern out of range"},
        {"child missing", edit_field("S", 7, "-1"), "has no bullet of its own"},
        {"child past the list", edit_field("S", 7, "999999"), "has no bullet of its own"},
        {"moved bullet", edit_field("B", 2, "4059000000000000"), "does not match its check"},
        {"moved bullet, check made anew", Rechecked(edit_field("B", 2, "4059000000000000")), "do not give the digest"},
        {"edited score", edit_field("game", 5, "999999"), "does not match its check"},
        {"edited lives", edit_field("player", 4, "2"), "does not match its check"},
        {"no check", good.substr(0, good.find("\ncheck ") + 1) + "end\n", "expected 'check'"},
        {"short double", edit_field("B", 2, "4059"), "16 hex digits"},
        {"huge count", edit_field("E", 4, "2147483647"), "out of range"},
        {"extra field", replace_line("scores", "scores 1 2 3 4 5 6 7 8 9 10 11"), "too many fields"},
    };
    for (const Case& c : cases) {
        ResetGameGlobals();
        InitRandom(99);
        NewBulletNormal(1, 2, 3, 4);
        const std::string before = TakeSnapshot(5);
        int64_t pass = -1;
        std::string error;
        EXPECT_FALSE(RestoreSnapshot(c.text, pass, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(TakeSnapshot(5), before) << c.what;
        EXPECT_EQ(pass, -1) << c.what;
    }
}

// Every state the game reaches in the golden and acceptance scenarios (demonstrations of every
// stage, bots playing, pauses and the menu) is one a snapshot may hold.
TEST_F(SnapshotTest, EveryStateTheGameReachesIsRestorable) {
    const struct {
        const char* keys;
        uint32_t seed;
        int64_t frames;
    } scenarios[] = {
        {"tests/golden/demo_stage0.keys", 5000, 3604}, {"tests/golden/demo_stage1.keys", 5001, 6006},
        {"tests/golden/demo_stage2.keys", 5002, 7208}, {"tests/golden/demo_stage3.keys", 5003, 5410},
        {"tests/golden/demo_stage4.keys", 5004, 4812}, {"tests/golden/demo_stage5.keys", 5005, 4214},
        {"tests/golden/demo_stage6.keys", 5006, 6016}, {"tests/golden/demo_stage7.keys", 5007, 7218},
        {"tests/golden/demo_stage8.keys", 5008, 9020}, {"tests/golden/demo_stage9.keys", 5009, 4222},
        {"tests/golden/bot_stage1.keys", 7001, 6207},  {"tests/golden/bot_stage2.keys", 7002, 7409},
        {"tests/golden/bot_stage9.keys", 7009, 4423},  {"tests/acceptance/stage0.keys", 1000, 4304},
        {"tests/acceptance/pause_keys.keys", 4294967295u, 5632},
    };
    size_t most_bullets = 0;
    std::set<int> enemy_classes, bullet_classes;
    for (const auto& scenario : scenarios) {
        int64_t refused = -1;
        std::string why;
        Trace(scenario.keys, scenario.seed, scenario.frames, [&](int64_t pass) {
            most_bullets = std::max(most_bullets, bullet_list.Size());
            if (refused >= 0 || pass % 97 != 0) return;
            for (const ENEMY_BODY* e = enemy_list.head; e != nullptr; e = e->next) enemy_classes.insert(e->kind);
            for (const ENEMY_BULLET* b = bullet_list.head; b != nullptr; b = b->next) bullet_classes.insert(b->kind);
            // Through the field list and back, every field of every object: the same state.
            const std::string snapshot = TakeSnapshot(pass);
            const std::string line = TraceLine(pass);
            Wreck();
            int64_t back = -1;
            if (!RestoreSnapshot(snapshot, back, why) || TakeSnapshot(pass) != snapshot || TraceLine(pass) != line) {
                refused = pass;
            }
        });
        EXPECT_EQ(refused, -1) << scenario.keys << ": " << why;
    }
    EXPECT_GT(most_bullets, 2000u) << "the scenarios must reach the heaviest field";
    EXPECT_EQ(enemy_classes.size(), 6u) << "every enemy class";
    EXPECT_EQ(bullet_classes.size(), 6u) << "every bullet class";
}

// A state built by hand, then the snapshot of it edited as an attacker would, check made anew:
// nothing the game could not reach, above all no sub-emitter whose bullet the bullet walk could
// delete under it (that was a use after free), is ever restored.
TEST_F(SnapshotTest, HostileStatesAreRefusedWithTheirLine) {
    auto field = [](const std::string& text, const std::string& tag, int nth, int index, const std::string& value) {
        size_t at = 0;
        for (int n = 0; n <= nth; ++n) at = text.find("\n" + tag + " ", at) + 1;
        const size_t end = text.find('\n', at);
        std::istringstream words(text.substr(at, end - at));
        std::string line, word;
        for (int i = 0; words >> word; ++i) line += (line.empty() ? "" : " ") + (i == index ? value : word);
        return Rechecked(text.substr(0, at) + line + text.substr(end));
    };
    // Two sub-emitters riding straight bullets, a braking one riding its stalling bullet and a
    // stray stalling bullet. Newest first: sub-emitters 0 braking, 1 and 2 straight; bullets 0 the
    // stray, 1 the braking child, 2 and 3 the straight children.
    auto scene = [] {
        ResetGameGlobals();
        InitRandom(3);
        player_x = 200;
        player_y = 500;
        NewSubSecVer(200, 300, 2.5, 1)->Update();
        NewSubSecVer(250, 300, 2.5, 1)->Update();
        NewSubSecChase(100, 300, 3, 2)->Update();
        NewBulletStall(50, 50, 6, 1);
        return TakeSnapshot(10);
    };
    // Every class of sub-emitter through the field list and back (the scenarios have only one).
    {
        scene();
        NewSubTatenaga(300, 200, 3, 1.5)->Update();
        const std::string all = TakeSnapshot(10);
        Wreck();
        ClearSubs();
        int64_t back = -1;
        std::string why;
        ASSERT_TRUE(RestoreSnapshot(all, back, why)) << why;
        EXPECT_EQ(TakeSnapshot(10), all);
        EXPECT_EQ(sub_list.Size(), 4u);
    }
    const std::string good = scene();
    std::string many_bullets = good;
    const size_t b = good.find("\nB ") + 1;
    const std::string bullet_line = good.substr(b, good.find('\n', b) + 1 - b);
    for (int i = 0; i < 20000; ++i) many_bullets.insert(b, bullet_line);
    const std::string format_1 = "vandrel snapshot 1" + good.substr(good.find('\n'), good.find("\ncheck ") - good.find('\n') + 1) + "end\n";
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // "" when the snapshot must be restored
    } cases[] = {
        {"the scene as it is", good, ""},
        {"format 1, without a check", format_1, ""},
        {"a child that leaves in one pass", field(good, "B", 2, 6, Bits(50)), "sub-emitter 1's bullet would leave the field"},
        {"a braking child too fast", field(good, "B", 1, 4, Bits(50)), "sub-emitter 0's bullet would leave the field"},
        {"a child of the wrong class", field(good, "S", 1, 7, "0"), "sub-emitter 1 rides the wrong bullet"},
        {"two riding one bullet", field(good, "S", 2, 7, "2"), "sub-emitter 2 has no bullet of its own"},
        {"a new sub-emitter with a bullet", field(good, "S", 0, 6, "0"), "a new sub-emitter has no bullet yet"},
        {"a step past any speed", field(good, "B", 2, 7, Bits(1e6)), "step out of range"},
        {"not a number", field(good, "B", 0, 2, Bits(std::nan(""))), "x out of range"},
        {"infinite speed", field(good, "B", 0, 4, Bits(HUGE_VAL)), "speed out of range"},
        {"far from the field", field(good, "S", 0, 3, Bits(-1e9)), "y out of range"},
        {"a braking cosine", field(good, "B", 0, 6, Bits(2)), "cosine out of range"},
        {"the ship outside the field", field(good, "player", 0, 1, Bits(-1)), "ship x out of range"},
        {"seven lives", field(good, "player", 0, 4, "7"), "lives out of range"},
        {"a key half pressed", field(good, "keys", 0, 1, std::string(510, '0') + "02"), "key state out of range"},
        {"a negative best score", field(good, "scores", 0, 3, "-5"), "best score out of range"},
        {"too many bullets", Rechecked(many_bullets), "more than 20000 bullets"},
    };
    for (const Case& c : cases) {
        scene();
        high_scores[2] = 77;
        const std::string before = TakeSnapshot(5);
        int64_t pass = -1;
        std::string error;
        const bool restored = RestoreSnapshot(c.text, pass, error);
        EXPECT_EQ(restored, *c.error == '\0') << c.what << ": " << error;
        EXPECT_EQ(high_scores[2], 77) << c.what << ": the player's best scores are never restored";
        if (restored) continue;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.rfind("snapshot line ", 0), 0u) << c.what << ": " << error;
        EXPECT_EQ(TakeSnapshot(5), before) << c.what;
    }
    // An edited best score with its check made anew is a sound snapshot, and still never restored.
    scene();
    high_scores[0] = 12;
    int64_t pass = -1;
    std::string error;
    ASSERT_TRUE(RestoreSnapshot(field(good, "scores", 0, 1, "999999999"), pass, error)) << error;
    EXPECT_EQ(high_scores[0], 12);
}
