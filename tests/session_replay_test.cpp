// Run replays of format 4: each carries its session's best scores and keys before the run, reads
// back as written, and plays back alone; format 3 files still play.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run/records/key_script.h"
#include "run/records/replay.h"
#include "run/records/replay_store.h"
#include "run/records/run_replay.h"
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

// Two runs in one session: stage 1 left with T, then stage 2 left by quitting; a best score kept
// from an earlier session is in savedata.dat.
const char* const SESSION_KEYS =
    "0\n2 DOWN\n3\n10 Z\n11\n300 LEFT Z X\n420 RIGHT Z\n600 T\n601\n700 DOWN\n701\n800 Z\n801\n"
    "950 UP X Z\n1100 ESC\n";
}  // namespace

TEST(SessionReplay, EachRunCarriesTheSessionBeforeItAndPlaysBackAlone) {
    TempDir dir;
    dir.Write("session.keys", SESSION_KEYS);
    const std::string game = std::string(VANDREL_BINARY) + " --data-dir data --headless --frames 20000 ";
    ASSERT_EQ(std::system((game + "--seed 4242 --input session.keys 2>/dev/null").c_str()), 0);
    std::vector<ReplayEntry> runs = ListReplays("data/replays");
    ASSERT_EQ(runs.size(), 2u);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].name);
        Replay replay;
        std::string error;
        ASSERT_TRUE(ReadReplayFile(runs[i].path, replay, error)) << error;
        EXPECT_EQ(replay.format, SESSION_RUN_REPLAY_FORMAT);
        EXPECT_EQ(replay.seed, 4242u);
        ASSERT_TRUE(replay.run.has_session);
        EXPECT_EQ(replay.run.session_best, std::vector<int>(10, 0));
        // The session's keys up to the pass before the run, exactly as the session held them.
        KeyScript keys;
        ASSERT_TRUE(ParseKeyScript(replay.run.session_keys, keys, error)) << error;
        ASSERT_FALSE(keys.lines.empty());
        const int64_t run_first = i == 1 ? 11 : 801;  // the pass after the Z
        EXPECT_EQ(keys.lines.front().pass, 2);
        EXPECT_EQ(keys.lines.back().pass, run_first - 1) << replay.run.session_keys;
        EXPECT_EQ(replay.run.session_keys.find("T\n") != std::string::npos, i == 0);
        EXPECT_EQ(RunGame("--headless --replay '" + runs[i].path + "' >/dev/null 2>/dev/null"), 0);
        // What it writes it reads back the same.
        RunInfo again;
        ASSERT_TRUE(ParseRunHeader(RunReplayText(replay.run, replay.seed, "", replay.passes), again, error)) << error;
        EXPECT_EQ(again.session_best, replay.run.session_best);
        EXPECT_EQ(again.session_keys, replay.run.session_keys);
    }

    // The same run as format 3: no session lines, and it still plays.
    std::string old = dir.Read(runs[0].path);
    old.replace(0, old.find('\n'), "# vandrel replay 3 game 1.1.0 math 1 seed 4242");
    std::string kept;
    for (size_t from = 0; from < old.size();) {
        size_t end = old.find('\n', from) + 1;
        if (old.compare(from, 10, "# session ") != 0) kept += old.substr(from, end - from);
        from = end;
    }
    dir.Write("old.vreplay", kept);
    Replay replay;
    std::string error;
    ASSERT_TRUE(ReadReplayFile("old.vreplay", replay, error)) << error;
    EXPECT_EQ(replay.format, RUN_REPLAY_FORMAT);
    EXPECT_FALSE(replay.run.has_session);
    EXPECT_EQ(RunGame("--headless --replay old.vreplay >/dev/null 2>/dev/null"), 0);
}

TEST(SessionReplay, TheSessionBestScoresAreThoseTheSessionBeganWith) {
    TempDir dir;
    // A first session: the bot's stage 1 run to its game over sets that stage's best score.
    dir.Write("bot.keys", Slurp(std::string(VANDREL_SOURCE_DIR) + "/tests/golden/bot_stage1.keys"));
    dir.Write("session.keys", SESSION_KEYS);
    const std::string game = std::string(VANDREL_BINARY) + " --data-dir data --headless --frames 20000 ";
    ASSERT_EQ(std::system((game + "--seed 7001 --input bot.keys 2>/dev/null").c_str()), 0);
    std::vector<ReplayEntry> runs = ListReplays("data/replays");
    ASSERT_EQ(runs.size(), 1u);
    const int best = runs[0].info.score;
    ASSERT_GT(best, 0);
    // The second session begins with it; its runs carry it and still play back alone.
    ASSERT_EQ(std::system((game + "--seed 4243 --input session.keys 2>/dev/null").c_str()), 0);
    runs = ListReplays("data/replays");
    ASSERT_EQ(runs.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        Replay replay;
        std::string error;
        ASSERT_TRUE(ReadReplayFile(runs[i].path, replay, error)) << error;
        std::vector<int> expected(10, 0);
        expected[1] = best;
        EXPECT_EQ(replay.run.session_best, expected);
        EXPECT_EQ(RunGame("--headless --replay '" + runs[i].path + "' >/dev/null 2>/dev/null"), 0);
    }
}

TEST(SessionReplay, MalformedSessionLinesNameTheirLine) {
    const std::string head = "# vandrel replay 4 game 1.1.0 math 1 seed 7\n# stage 9\n# result over\n# score 690\n"
                             "# passes 155\n# date 2026-12-13T18:45:01Z\n# record no\n";
    const std::string start = "# start snapshot 1\n# start pass 0000000000000000\n# start end\n";
    // The run's 155 passes from pass 1, checked as the game checks them.
    const std::string run = "1\n# check 59 0\n# check 119 0\n# check 155 0\n# end 156\n";
    const struct {
        std::string middle;
        const char* error;  // "" when it reads
    } cases[] = {
        {"# session best 1 2 3 4 5 6 7 8 9 10\n# session 2 Z\n# session 3\n", ""},
        {"# session best 1 2 3 4 5 6 7 8 9\n", "line 8: expected '# session best' and 10 scores"},
        {"# session best 1 2 3 4 5 6 7 8 9 10 11\n", "line 8: expected '# session best' and 10 scores"},
        {"# session best 1 2 3 4 5 6 7 8 9 x\n", "line 8: bad score in 'session best'"},
        {"# session best 0 0 0 0 0 0 0 0 0 0\n# session best 0 0 0 0 0 0 0 0 0 0\n", "line 9: 'session best' is given twice"},
        {"# session best 0 0 0 0 0 0 0 0 0 0\n# session 5 Z\n# session 4\n", "line 10: session keys: "},
        {"# session best 0 0 0 0 0 0 0 0 0 0\n# session 5 Q\n", "line 9: session keys: "},
        {"# session 5 Z\n", "session keys without the session's 'session best' line"},
    };
    for (const auto& c : cases) {
        Replay replay;
        std::string error;
        const bool read = ParseReplay(head + c.middle + start + run, replay, error);
        EXPECT_EQ(read, *c.error == '\0') << c.middle << error;
        if (*c.error != '\0') {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
    // Format 4 must say where its session began.
    Replay replay;
    std::string error;
    EXPECT_FALSE(ParseReplay(head + start + run, replay, error));
    EXPECT_EQ(error, "a format 4 run replay must have its session's '# session best' line");
}
