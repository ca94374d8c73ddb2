// The executable's runner options end to end: errors, pass limits, traces and replays.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/temp_dir.h"

namespace {
struct Result {
    int code;
    std::string out;
    std::string err;
};

// Runs the game binary in the current directory with the given arguments (shell words).
Result RunGame(const std::string& args) {
    std::string command = std::string(VANDREL_BINARY) + " " + args + " >run.out 2>run.err";
    int status = std::system(command.c_str());
    Result result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}, {}};
    std::ifstream out("run.out"), err("run.err");
    std::stringstream o, e;
    o << out.rdbuf();
    e << err.rdbuf();
    result.out = o.str();
    result.err = e.str();
    return result;
}

size_t CountLines(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

const char* const PLAY_SCRIPT =
    "0\n5 Z\n6\n20 RIGHT Z\n100 UP Z\n140 LEFT\n200\n260 ESC\n";
}  // namespace

TEST(Runner, RejectsBadOptionsAndScriptsBeforeTheGameStarts) {
    TempDir dir;
    dir.Write("bad.keys", "0\n10 Z\n7 UP\n");
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"--bogus", "vandrel: unknown option '--bogus'\nusage: vandrel"},
        {"--headless --input bad.keys", "vandrel: bad.keys: line 3: frame 7 does not come after frame 10\n"},
        {"--headless --input missing.keys", "vandrel: cannot open missing.keys: No such file or directory\n"},
        {"--headless --replay bad.keys", "vandrel: bad.keys: not a vandrel replay"},
    };
    for (const auto& c : cases) {
        Result r = RunGame(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.args << "\n" << r.err;
        EXPECT_FALSE(dir.Exists("savedata.dat")) << c.args;
        EXPECT_FALSE(dir.Exists("last_replay.txt")) << c.args;
    }
}

TEST(Runner, FramesEndTheRunAsIfTheWindowClosed) {
    TempDir dir;
    Result r = RunGame("--headless --seed 3 --frames 25 --trace -");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(CountLines(r.out), 25u);
    EXPECT_EQ(r.out.rfind("0 4 0 0 1 0 3 0 0 200 500 ", 0), 0u);
    EXPECT_EQ(r.err, "high_scores 0 0 0 0 0 0 0 0 0 0\n");
    EXPECT_EQ(dir.Read("savedata.dat"), "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n");
    EXPECT_EQ(dir.Read("last_replay.txt").rfind("# vandrel replay 1 seed 3\n", 0), 0u);
}

TEST(Runner, DumpListsTheObjectsAfterThatPass) {
    TempDir dir;
    dir.Write("play.keys", "0\n2 Z\n3\n10 Z\n");
    Result r = RunGame("--headless --seed 3 --input play.keys --frames 14 --dump 12");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("H 206 440\nH 194 440\n"), std::string::npos) << r.err;
}

TEST(Runner, AReplayReproducesItsRunAndTellsADesyncFromACorruptFile) {
    TempDir dir;
    dir.Write("play.keys", PLAY_SCRIPT);
    Result original = RunGame("--headless --seed 77 --input play.keys --trace original.trace");
    ASSERT_EQ(original.code, 0) << original.err;
    std::string replay = dir.Read("last_replay.txt");
    EXPECT_NE(replay.find("\n100 UP Z\n"), std::string::npos) << replay;
    EXPECT_NE(replay.find("\n# check 59 "), std::string::npos);
    EXPECT_NE(replay.find("\n# end 261\n"), std::string::npos);

    std::remove("savedata.dat");
    Result again = RunGame("--headless --replay last_replay.txt --trace again.trace");
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(dir.Read("again.trace"), dir.Read("original.trace"));
    EXPECT_EQ(again.err, original.err);
    EXPECT_EQ(dir.Read("last_replay.txt"), replay);  // playback records nothing
    EXPECT_FALSE(dir.Exists("savedata.dat"));         // and takes no records

    std::string changed = replay;
    changed.replace(changed.find("\n100 UP Z\n"), 10, "\n100 DOWN Z\n");
    dir.Write("changed.txt", changed);
    Result desync = RunGame("--headless --replay changed.txt");
    EXPECT_EQ(desync.code, 1);
    EXPECT_EQ(desync.err.rfind("replay desync at pass 119\n", 0), 0u) << desync.err;

    dir.Write("future.txt", "# vandrel replay 9 seed 1\n0\n");
    Result future = RunGame("--headless --replay future.txt");
    EXPECT_EQ(future.code, 2);
    EXPECT_EQ(future.err, "vandrel: future.txt: replay format version 9 is not supported (this game reads versions 1 and 3)\n");
}
