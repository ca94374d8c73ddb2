// Verifying runs from scratch: honest runs of a bot session are computed as they were played, and
// each way of editing one is refused with its own reason.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/fnv.h"
#include "run/records/replay.h"
#include "run/records/replay_store.h"
#include "run/records/run_replay.h"
#include "shell/state.h"
#include "run/state/snapshot.h"
#include "run/records/verify_run.h"
#include "player/player.h"
#include "tests/temp_dir.h"

namespace {
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A session of the bot's stage 1 run to its game over, then a run of stage 2 left with T and one
// of stage 3 left by quitting the game.
std::vector<std::string> SessionRuns(TempDir& dir) {
    std::string keys = Slurp(std::string(VANDREL_SOURCE_DIR) + "/tests/golden/bot_stage1.keys");
    keys = keys.substr(0, keys.find("\n6097 ESC") + 1);
    keys += "6200 DOWN\n6201\n6210 Z\n6211\n6400 LEFT X Z\n6500 T\n6501\n6600 DOWN\n6601\n6700 Z\n6701\n6800 UP RIGHT X\n6900 ESC\n";
    dir.Write("session.keys", keys);
    const std::string game = std::string(VANDREL_BINARY) + " --data-dir data --headless --frames 20000 --seed 7001 ";
    EXPECT_EQ(std::system((game + "--input session.keys 2>/dev/null").c_str()), 0);
    std::vector<std::string> texts;
    for (const ReplayEntry& entry : ListReplays("data/replays")) texts.insert(texts.begin(), dir.Read(entry.path));
    return texts;  // oldest first
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The line that starts with prefix, whole.
std::string LineStarting(const std::string& text, const std::string& prefix) {
    size_t at = text.find("\n" + prefix) + 1;
    return text.substr(at, text.find('\n', at) - at);
}
}  // namespace

TEST(VerifyRun, HonestRunsAreComputedAsTheGamePlayedThem) {
    TempDir dir;
    const std::vector<std::string> runs = SessionRuns(dir);
    ASSERT_EQ(runs.size(), 3u);
    const struct {
        int stage;
        RunResult result;
    } expected[] = {{1, RUN_OVER}, {2, RUN_LEFT}, {3, RUN_LEFT}};
    for (size_t i = 0; i < runs.size(); ++i) {
        Replay replay;
        std::string error;
        ASSERT_TRUE(ParseReplay(runs[i], replay, error)) << error;
        const RunVerdict verdict = VerifyRun(runs[i], DEFAULT_VERIFY_LIMITS);
        ASSERT_TRUE(verdict.ok) << "run " << i << ": " << verdict.reason;
        EXPECT_EQ(verdict.stage, expected[i].stage);
        EXPECT_EQ(verdict.result, expected[i].result);
        EXPECT_EQ(verdict.score, replay.run.score);
        EXPECT_EQ(verdict.passes, replay.run.passes);
        EXPECT_EQ(verdict.seed, 7001u);
        EXPECT_EQ(verdict.game_version, GAME_VERSION);
        EXPECT_EQ(verdict.math_version, replay.math_version);
        if (i == 0) {
            EXPECT_GT(verdict.score, 0);
        }
    }
    // Verifying twice in one process gives the same verdict: nothing of the first is left over.
    EXPECT_EQ(VerifyRun(runs[0], DEFAULT_VERIFY_LIMITS).score, VerifyRun(runs[0], DEFAULT_VERIFY_LIMITS).score);
}

TEST(VerifyRun, EveryEditIsRefusedWithItsReason) {
    TempDir dir;
    const std::vector<std::string> runs = SessionRuns(dir);
    ASSERT_EQ(runs.size(), 3u);
    const std::string& over = runs[0];  // stage 1, a game over with a score
    const std::string& later = runs[2];  // stage 3, after two runs
    Replay replay;
    std::string error;
    ASSERT_TRUE(ParseReplay(over, replay, error)) << error;
    const std::string score_line = "# score " + std::to_string(replay.run.score);
    const std::string game_line = LineStarting(over, "# start game ");
    // The snapshot's "game" line: state, stage, cursor, stage frame, score. The score is no part of
    // the objects' digest, so the edited snapshot still restores and plays (as format 3 would).
    const std::string richer = game_line.substr(0, game_line.rfind(' ')) + " 99999";
    // The same with the snapshot's check over its text worked out anew, as an editor would.
    std::string rechecked_richer;
    {
        const std::string edited = Replace(over, game_line, richer);
        const size_t first = edited.find("# start "), check = edited.find("# start check ");
        Fnv1a sum;
        for (size_t from = first; from < check;) {
            const size_t end = edited.find('\n', from) + 1;
            sum.Bytes(edited.data() + from + 8, end - from - 8);
            from = end;
        }
        char line[40];
        std::snprintf(line, sizeof line, "# start check %016" PRIx64, sum.h);
        rechecked_richer = Replace(edited, LineStarting(edited, "# start check "), line);
    }
    const std::string first_line = over.substr(0, over.find('\n'));
    std::string format3 = Replace(over, first_line, Replace(first_line, "replay 4", "replay 3"));
    std::string old;
    for (size_t from = 0; from < format3.size();) {
        size_t end = format3.find('\n', from) + 1;
        if (format3.compare(from, 10, "# session ") != 0) old += format3.substr(from, end - from);
        from = end;
    }
    // A start with another count of lives (one the game could have), written by the game's own
    // snapshot code, so every field, the digest and the check are as a real snapshot's.
    int64_t start_pass = 0;
    ASSERT_TRUE(RestoreSnapshot(replay.run.start, start_pass, error)) << error;
    lives = lives > 0 ? lives - 1 : lives + 1;
    std::string other_lives_start;
    {
        const std::string taken = TakeSnapshot(start_pass);
        for (size_t from = 0; from < taken.size();) {
            size_t end = taken.find('\n', from) + 1;
            other_lives_start += "# start " + taken.substr(from, end - from);
            from = end;
        }
    }
    ResetGameGlobals();
    const size_t start_at = over.find("# start "), start_end = over.find("# start end\n") + 12;
    const std::string other_lives = over.substr(0, start_at) + other_lives_start + over.substr(start_end);
    ASSERT_NE(other_lives, over);
    {
        Replay edited;
        ASSERT_TRUE(ParseReplay(other_lives, edited, error)) << error;
        ASSERT_TRUE(RestoreSnapshot(edited.run.start, start_pass, error)) << error;  // a valid snapshot
        ResetGameGlobals();
    }
    const std::string run_key = LineStarting(over, std::to_string(replay.keys.lines[5].pass) + " ");
    const std::string session_key = LineStarting(later, "# session 6210 Z");
    const size_t end_at = over.rfind("# end ");

    const struct {
        const char* what;
        std::string text;
        VerifyLimits limits;
        std::string reason;  // the reason's start
    } cases[] = {
        {"an edited key", Replace(over, "\n" + run_key + "\n", "\n" + run_key + " UP\n"), DEFAULT_VERIFY_LIMITS,
         "desync at pass "},
        {"a header claiming another score", Replace(over, score_line + "\n", "# score 99999\n"), DEFAULT_VERIFY_LIMITS,
         "the header says score 99999; the run scored " + std::to_string(replay.run.score)},
        {"a header claiming a clear", Replace(over, "# result over\n", "# result clear\n"), DEFAULT_VERIFY_LIMITS,
         "the header says clear; the run ended over"},
        {"an edited start snapshot", Replace(over, game_line, richer), DEFAULT_VERIFY_LIMITS,
         "the start snapshot does not restore: snapshot line "},
        {"an edited start snapshot, its check made anew", rechecked_richer, DEFAULT_VERIFY_LIMITS,
         "the start snapshot differs from the session re-played from its seed at line 3 ('game')"},
        {"a snapshot rewritten with other lives", other_lives, DEFAULT_VERIFY_LIMITS,
         "the start snapshot differs from the session re-played from its seed at line 4 ('player')"},
        {"an edited session key", Replace(later, session_key, "# session 6210"), DEFAULT_VERIFY_LIMITS,
         "the start snapshot differs"},
        {"another session seed", Replace(over, first_line, Replace(first_line, "seed 7001", "seed 7002")),
         DEFAULT_VERIFY_LIMITS, "the start snapshot differs"},
        {"other best scores", Replace(over, "# session best 0 0", "# session best 0 5"), DEFAULT_VERIFY_LIMITS,
         "the start snapshot differs"},
        {"a practice run", Replace(over, "# record yes\n", "# record no\n# practice a.vreplay 100\n"),
         DEFAULT_VERIFY_LIMITS, "a practice run is never listed"},
        {"format 3", old, DEFAULT_VERIFY_LIMITS, "replay format 3 has no session to rebuild its start from"},
        {"a whole session", "# vandrel replay 2 game 1.1.0 math 1 seed 1\n0\n# end 5\n", DEFAULT_VERIFY_LIMITS,
         "a whole session (replay format 2), not a run"},
        {"cut in its body", over.substr(0, end_at), DEFAULT_VERIFY_LIMITS,
         "not a run replay: the replay has no '# end' line"},
        {"cut in its snapshot", over.substr(0, over.find("# start game")), DEFAULT_VERIFY_LIMITS,
         "not a run replay: the start snapshot is missing or cut short"},
        {"an end before the last check", Replace(over, over.substr(end_at), "# end 3000\n"),
         DEFAULT_VERIFY_LIMITS, "not a run replay: '# end 3000' is not where the run's "},
        {"another game version", Replace(over, "game 1.1.0", "game 0.9.0"), DEFAULT_VERIFY_LIMITS,
         "recorded with game 0.9.0 math 1; this server plays game "},
        {"a long session before it", later, {6000, DEFAULT_VERIFY_LIMITS.max_run_passes},
         "the session before the run is 6701 passes, more than the 6000 this server plays"},
        {"a long run", over, {DEFAULT_VERIFY_LIMITS.max_session_passes, 1000}, "the run is "},
        {"not a replay", "GET / HTTP/1.1\r\n", DEFAULT_VERIFY_LIMITS, "not a run replay: not a vandrel replay"},
        {"empty", "", DEFAULT_VERIFY_LIMITS, "not a run replay: not a vandrel replay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunVerdict verdict = VerifyRun(c.text, c.limits);
        EXPECT_FALSE(verdict.ok);
        EXPECT_EQ(verdict.reason.rfind(c.reason, 0), 0u) << verdict.reason;
        EXPECT_EQ(verdict.reason.find('\n'), std::string::npos) << verdict.reason;
    }
    // The honest file is still listed after all that.
    EXPECT_TRUE(VerifyRun(over, DEFAULT_VERIFY_LIMITS).ok);
}
