// Snapshots: taking one, wrecking the game and restoring it changes nothing of the run; damaged
// snapshots are refused and leave the game as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "enemy/enemy.h"
#include "fire/bullet.h"
#include "fire/sub.h"
#include "player/player.h"
#include "run/key_script.h"
#include "run/reset_globals.h"
#include "run/snapshot.h"
#include "run/trace.h"
#include "shell/game.h"
#include "shell/random.h"
#include "tests/game_fixture.h"
#include "view/particles.h"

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
        KeyScript script;
        std::string error;
        EXPECT_TRUE(ParseKeyScript(ReadSource("tests/golden/bot_stage9.keys"), script, error)) << error;
        platform.SetRecording(false);
        // The platform counts passes over every run of the test; the script counts from this one.
        platform.SetPassCallback([this, script, pass = int64_t(-1)](int64_t) mutable {
            ++pass;
            platform.ReleaseAllKeys();
            KeySet keys = script.KeysAt(pass);
            for (int i = 0; i < SCRIPT_KEY_COUNT; ++i) {
                if (keys & (1u << i)) platform.SetKey(script_key_codes[i], true);
            }
            return pass < 4423;
        });
        std::vector<std::string> trace;
        SetPassHook([&](int64_t pass) {
            if (at_pass) at_pass(pass);
            trace.push_back(TraceLine(pass));
        });
        ResetGameGlobals();
        SetSeedOverride(7009);
        RandomState random = SaveRandomState();
        random.draws = 0;  // counted from program start otherwise
        RestoreRandomState(random);
        GameMain();
        SetPassHook(nullptr);
        return trace;
    }
};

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
        {"moved bullet", edit_field("B", 2, "4059000000000000"), "do not give the digest"},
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
