// Every run kept: a headless session of several runs leaves one file per run, each of which plays
// back on its own exactly as the session played it; the folder keeps the newest and every record.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run/records/replay.h"
#include "run/records/replay_store.h"
#include "shell/state.h"
#include "run/records/run_replay.h"
#include "run/state/snapshot.h"
#include "shell/game.h"
#include "tests/temp_dir.h"

namespace {
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int RunGame(const std::string& args) {
    int status = std::system((std::string(VANDREL_BINARY) + " " + args).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The bot's stage 1 run up to its game over and back to the menu, then two more runs: one left
// with T after the menu idled, one on the next stage left by quitting the game.
std::string SessionKeys() {
    std::string keys = Slurp(std::string(VANDREL_SOURCE_DIR) + "/tests/golden/bot_stage1.keys");
    keys = keys.substr(0, keys.find("\n6097 ESC") + 1);
    return keys + "6200 Z\n6201\n6400 LEFT X\n6500 T\n6501\n6600 DOWN\n6601\n6700 Z\n6701\n6800 UP RIGHT X\n6900 ESC\n";
}
}  // namespace

TEST(ReplayStore, EachRunOfASessionPlaysBackAloneAsInTheSession) {
    TempDir dir;
    dir.Write("session.keys", SessionKeys());
    ASSERT_EQ(std::system((std::string(VANDREL_BINARY) + " --data-dir data" +
                           " --headless --seed 7001 --input session.keys --trace session.trace 2>session.err")
                              .c_str()),
              0)
        << dir.Read("session.err");
    EXPECT_TRUE(dir.Exists("data/last_replay.txt"));  // the whole session, as before
    const std::vector<std::string> session = Lines(dir.Read("session.trace"));

    std::vector<ReplayEntry> entries = ListReplays("data/replays");
    ASSERT_EQ(entries.size(), 3u);
    // The game over raised stage 1's best from nothing: a record, though not a clear.
    struct Expected {
        int stage;
        RunResult result;
        bool record;
    } expected[] = {{2, RUN_LEFT, false}, {1, RUN_LEFT, false}, {1, RUN_OVER, true}};  // newest first
    int64_t next_first = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ReplayEntry& e = entries[i];
        SCOPED_TRACE(e.name);
        ASSERT_FALSE(e.damaged) << e.error;
        EXPECT_EQ(e.info.stage, expected[i].stage);
        EXPECT_EQ(e.info.result, expected[i].result);
        EXPECT_EQ(e.info.record, expected[i].record);
        EXPECT_EQ(e.name.find("_record") != std::string::npos, expected[i].record);
        EXPECT_NE(e.name.find("_stage" + std::to_string(e.info.stage) + "_score" + std::to_string(e.info.score)),
                  std::string::npos);

        ASSERT_EQ(RunGame("--headless --replay '" + e.path + "' --trace run.trace >run.out 2>run.err"), 0)
            << dir.Read("run.err");
        EXPECT_EQ(dir.Read("run.out"), "replay ok: stage " + std::to_string(e.info.stage) + ", score " +
                                           std::to_string(e.info.score) + ", " + std::to_string(e.info.passes) +
                                           " passes\n");
        const std::vector<std::string> run = Lines(dir.Read("run.trace"));
        ASSERT_EQ(static_cast<int64_t>(run.size()), e.info.passes);
        const int64_t first = std::stoll(run.front().substr(0, run.front().find(' ')));
        for (size_t k = 0; k < run.size(); ++k) ASSERT_EQ(run[k], session.at(first + k)) << "pass " << first + k;
        if (next_first >= 0) {
            EXPECT_LE(first + e.info.passes, next_first);
        }
        next_first = first;
    }
    // The game-over run ends with the Z that went back to the menu; the run quit by Escape ends there.
    EXPECT_EQ(entries[2].info.score, 360);
    EXPECT_EQ(entries[0].info.passes, 6900 - 6700);
}

TEST(ReplayStore, AChangedKeyIsADesyncAndAForeignFileIsNotAReplay) {
    TempDir dir;
    dir.Write("session.keys", "0\n5 Z\n6\n100 LEFT X\n300 T\n301\n400 ESC\n");
    ASSERT_EQ(std::system((std::string(VANDREL_BINARY) + " --data-dir data" +
                           " --headless --seed 3 --input session.keys 2>/dev/null")
                              .c_str()),
              0);
    std::vector<ReplayEntry> entries = ListReplays("data/replays");
    ASSERT_EQ(entries.size(), 1u);
    std::string text = Slurp(entries[0].path);
    size_t line = text.find("\n100 LEFT X\n");
    ASSERT_NE(line, std::string::npos);
    dir.Write("changed.vreplay", text.replace(line, 12, "\n100 RIGHT X\n"));
    EXPECT_EQ(RunGame("--headless --replay changed.vreplay >run.out 2>run.err"), 1);
    // The ship goes the other way from pass 100; a check soon after sees its shots elsewhere.
    const std::string err = dir.Read("run.err");
    ASSERT_EQ(err.rfind("replay desync at pass ", 0), 0u) << err;
    const int64_t at = std::stoll(err.substr(22));
    EXPECT_TRUE(at >= 119 && at < 300 && (at + 1) % 60 == 0) << err;
    EXPECT_EQ(dir.Read("run.out"), "");

    dir.Write("notes.txt", "shopping list\n");
    EXPECT_EQ(RunGame("--headless --replay notes.txt >run.out 2>run.err"), 2);
    EXPECT_EQ(Lines(dir.Read("run.err")).size(), 1u);
}

// Pruning goes by the date the game's own names start with, never deletes a record, a damaged
// file, a file the player named or one this session wrote.
TEST(ReplayStore, KeepsTheNewestAndEveryRecordButNoDamagedFileIsTouched) {
    TempDir dir;
    ResetGameGlobals();
    std::filesystem::create_directories("r");
    auto write = [&](const std::string& name, bool record) {
        RunInfo info;
        info.game_version = GAME_VERSION;
        info.result = record ? RUN_CLEAR : RUN_OVER;
        info.record = record;
        info.date = "2026-12-13T18:45:01Z";
        info.passes = 1;
        info.start = TakeSnapshot(0);
        dir.Write("r/" + name + REPLAY_EXTENSION, RunReplayText(info, 1, "# check 1 0\n", 2));
    };
    write("20260101-000000-000_stage0_score0_record", true);
    write("20260102-000000-000_stage0_score0", false);
    write("20260103-000000-000_stage0_score0", true);  // a record from before records were named
    write("20260104-000000-000_stage0_score0", false);
    write("20260105-000000-000_stage0_score0", false);
    write("20260106-000000-000_stage0_score0", false);
    write("my best run", false);
    dir.Write("r/20260107-000000-000_stage0_score0.vreplay", "# vandrel replay 3 seed 1\n# game\n");  // damaged
    // A clock that ran ahead: two files dated after anything written today.
    write("29991231-000000-000_stage0_score0", false);
    write("29991231-000000-001_stage0_score0", false);
    // Today's run, the oldest of the game's names: this session wrote it, so it stays. The three
    // newest are the two from the future and the damaged file; of the rest only records stay.
    write("20251231-000000-000_stage0_score0", false);
    PruneReplays("r", 3, {"r/20251231-000000-000_stage0_score0.vreplay"});
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator("r")) left.push_back(entry.path().stem().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{
                        "20251231-000000-000_stage0_score0", "20260101-000000-000_stage0_score0_record",
                        "20260103-000000-000_stage0_score0", "20260107-000000-000_stage0_score0", "29991231-000000-000_stage0_score0",
                        "29991231-000000-001_stage0_score0", "my best run"}));
}

// What a practice run writes of the replay it came from, it reads back, whatever that file's name.
TEST(ReplayStore, APracticeRunNamesItsSourceInAWordItCanReadBack) {
    TempDir dir;
    ResetGameGlobals();
    const std::string names[] = {"my run.vreplay", "Übung_1.vreplay", std::string(200, 'a') + ".vreplay", "-"};
    for (const std::string& name : names) {
        RunKeeper keeper("r", 100);
        game_state = STATE_PLAY;
        keeper.StartPractice(10, "/somewhere/" + name, 700);
        keeper.AfterPass(11);
        keeper.Finish(11);
        ASSERT_EQ(keeper.written().size(), 1u) << name;
        Replay replay;
        std::string error;
        ASSERT_TRUE(ReadReplayFile(keeper.written()[0], replay, error)) << name << ": " << error;
        EXPECT_TRUE(replay.run.practice);
        EXPECT_LE(replay.run.source.size(), 64u);
        EXPECT_EQ(replay.run.source_pass, 700);
        std::filesystem::remove(keeper.written()[0]);
    }
}

TEST(ReplayStore, TakingOverGoesOnExactlyAsASessionThatPlayedTheSameKeys) {
    TempDir dir;
    std::string bot = Slurp(std::string(VANDREL_SOURCE_DIR) + "/tests/golden/bot_stage9.keys");
    const char* const after = "701 LEFT X\n760 UP\n820 RIGHT X\n900 T\n901\n960 ESC\n";
    std::string straight;
    for (const std::string& line : Lines(bot)) {
        if (line.empty() || line[0] == '#' || std::stoll(line) <= 700) straight += line + "\n";
    }
    dir.Write("bot.keys", bot);
    dir.Write("straight.keys", straight + after);
    dir.Write("after.keys", after);
    const std::string game = std::string(VANDREL_BINARY) + " --data-dir data --headless ";
    ASSERT_EQ(std::system((game + "--seed 7009 --input bot.keys 2>/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((game + "--seed 7009 --input straight.keys --trace straight.trace 2>/dev/null").c_str()), 0);
    std::vector<ReplayEntry> runs = ListReplays("data/replays");
    ASSERT_EQ(runs.size(), 2u);
    const std::string played = runs[1].path;  // the bot's whole run

    ASSERT_EQ(std::system((game + "--replay '" + played +
                           "' --take-over 700 --input after.keys --trace taken.trace 2>taken.err")
                              .c_str()),
              0)
        << dir.Read("taken.err");
    const std::vector<std::string> whole = Lines(dir.Read("straight.trace"));
    const std::vector<std::string> taken = Lines(dir.Read("taken.trace"));
    ASSERT_EQ(taken.size(), whole.size() - 701);
    for (size_t k = 0; k < taken.size(); ++k) ASSERT_EQ(taken[k], whole[701 + k]) << "pass " << 701 + k;

    runs = ListReplays("data/replays");
    ASSERT_EQ(runs.size(), 3u);
    const ReplayEntry& practice = runs[0];
    EXPECT_TRUE(practice.info.practice);
    EXPECT_FALSE(practice.info.record);
    EXPECT_EQ(practice.info.source, std::filesystem::path(played).filename().string());
    EXPECT_EQ(practice.info.source_pass, 700);
    EXPECT_EQ(practice.info.passes, 900 - 700);
    EXPECT_EQ(RunGame("--headless --replay '" + practice.path + "' >run.out 2>run.err"), 0) << dir.Read("run.err");
}
