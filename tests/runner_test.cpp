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
    // Both streams go to run.out and run.err, which every call overwrites, so their contents
    // belong only to the Result this call returns.
    std::string command = std::string(VANDREL_BINARY) + " " + args + " >run.out 2>run.err";
    int status = std::system(command.c_str());
    // std::system returns a wait status. WIFEXITED and WEXITSTATUS recover the game's own exit
    // code, and any abnormal end becomes -1, so it can never match an expected 0, 1 or 2.
    Result result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}, {}};
    std::ifstream out("run.out"), err("run.err");
    std::stringstream o, e;
    o << out.rdbuf();
    e << err.rdbuf();
    result.out = o.str();
    result.err = e.str();
    return result;
}

// Counts newline characters only, so a last line with no newline is not counted. Each trace pass
// or stage line is expected to end with one.
size_t CountLines(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Each line is a frame number followed by the keys named for it. A bare number names no keys, and
// the frames must rise. ESC at frame 260 ends the run, which the recorded replay marks as "# end
// 261".
const char* const PLAY_SCRIPT =
    "0\n5 Z\n6\n20 RIGHT Z\n100 UP Z\n140 LEFT\n200\n260 ESC\n";
}  // namespace

// Every case must exit with code 2 and leave no save or replay file behind, so each check has to
// happen before the game writes anything.
TEST(Runner, RejectsBadOptionsAndScriptsBeforeTheGameStarts) {
    TempDir dir;
    dir.Write("bad.keys", "0\n10 Z\n7 UP\n");
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"--bogus", "vandrel: unknown option '--bogus'\nusage: vandrel"},
        // A value that looks like an option is a forgotten value, not a name or a file.
        {"--name --les --practice 0", "vandrel: --name needs a value before '--les'\nusage: vandrel"},
        {"--headless --input --frames 5", "vandrel: --input needs a value before '--frames'\nusage: vandrel"},
        {"--headless --input bad.keys", "vandrel: bad.keys: line 3: frame 7 does not come after frame 10\n"},
        {"--headless --input missing.keys", "vandrel: cannot open missing.keys: No such file or directory\n"},
        {"--headless --replay bad.keys", "vandrel: bad.keys: not a vandrel replay"},
    };
    for (const auto& c : cases) {
        Result r = RunGame(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        // rfind(message, 0) == 0 is a prefix check: stderr must begin with the message, and
        // whatever follows it, such as the rest of the usage text, is not compared.
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.args << "\n" << r.err;
        EXPECT_FALSE(dir.Exists("savedata.dat")) << c.args;
        EXPECT_FALSE(dir.Exists("last_replay.txt")) << c.args;
    }
}

// The tools read the stage lengths from here: every stage in order, and the game left untouched.
TEST(Runner, ListStagesPrintsTheStageTableAndPlaysNothing) {
    TempDir dir;
    Result r = RunGame("--list-stages");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    // Each line is a stage index, its length in frames and its name. The checked first two lines
    // and the line for stage 9 pin both ends of the table, and ten lines in all leave room for
    // nothing else.
    EXPECT_EQ(r.out.rfind("0 3600 WELCOME\n1 6000 PRACTICE\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n9 4200 IMPOSSIBLE\n"), std::string::npos) << r.out;
    EXPECT_EQ(CountLines(r.out), 10u);
    EXPECT_FALSE(dir.Exists("savedata.dat"));
    EXPECT_FALSE(dir.Exists("last_replay.txt"));
}

TEST(Runner, FramesEndTheRunAsIfTheWindowClosed) {
    TempDir dir;
    // --frames 25 stops after 25 passes. With --trace - each pass writes one line to stdout, hence
    // 25 lines.
    Result r = RunGame("--headless --seed 3 --frames 25 --trace -");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(CountLines(r.out), 25u);
    EXPECT_EQ(r.out.rfind("0 4 0 0 1 0 3 0 0 200 500 ", 0), 0u);
    // The cut-short run still ends normally: the high-score line goes to stderr, and savedata.dat
    // is written with ten zeros, one per line.
    EXPECT_EQ(r.err, "high_scores 0 0 0 0 0 0 0 0 0 0\n");
    EXPECT_EQ(dir.Read("savedata.dat"), "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n");
    // The replay header names format 2, the game version, math version 1 and the seed.
    EXPECT_EQ(dir.Read("last_replay.txt").rfind("# vandrel replay 2 game " VANDREL_VERSION " math 1 seed 3\n", 0), 0u);
}

TEST(Runner, DumpListsTheObjectsAfterThatPass) {
    TempDir dir;
    dir.Write("play.keys", "0\n2 Z\n3\n10 Z\n");
    // --dump 12 lists the objects after pass 12 on stderr. Only the two H lines need to appear,
    // anywhere in it.
    Result r = RunGame("--headless --seed 3 --input play.keys --frames 14 --dump 12");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("H 206 440\nH 194 440\n"), std::string::npos) << r.err;
}

TEST(Runner, AReplayReproducesItsRunAndTellsADesyncFromACorruptFile) {
    TempDir dir;
    dir.Write("play.keys", PLAY_SCRIPT);
    // The recorded run writes last_replay.txt itself. The checks below find the script's key lines
    // in it unchanged, plus "# check" lines and an "# end" line.
    Result original = RunGame("--headless --seed 77 --input play.keys --trace original.trace");
    ASSERT_EQ(original.code, 0) << original.err;
    std::string replay = dir.Read("last_replay.txt");
    EXPECT_NE(replay.find("\n100 UP Z\n"), std::string::npos) << replay;
    EXPECT_NE(replay.find("\n# check 59 "), std::string::npos);
    EXPECT_NE(replay.find("\n# end 261\n"), std::string::npos);

    // Removing savedata.dat first lets the later Exists check show that playback writes no high
    // scores.
    std::remove("savedata.dat");
    Result again = RunGame("--headless --replay last_replay.txt --trace again.trace");
    EXPECT_EQ(again.code, 0) << again.err;
    // Byte-identical trace files mean playback repeated every pass of the original run.
    EXPECT_EQ(dir.Read("again.trace"), dir.Read("original.trace"));
    EXPECT_EQ(again.err, original.err);
    EXPECT_EQ(dir.Read("last_replay.txt"), replay);  // playback records nothing
    EXPECT_FALSE(dir.Exists("savedata.dat"));         // and takes no records

    std::string changed = replay;
    // 10 is the length of "\n100 UP Z\n". The check lines stay as recorded, so the first digest
    // check after the changed input disagrees, and exit code 1 marks a desync rather than a bad
    // file.
    changed.replace(changed.find("\n100 UP Z\n"), 10, "\n100 DOWN Z\n");
    dir.Write("changed.txt", changed);
    // Given alone, as the desktop opens a replay file, a file name is the replay too.
    Result desync = RunGame("--headless changed.txt");
    EXPECT_EQ(desync.code, 1);
    EXPECT_EQ(desync.err.rfind("replay desync at pass 119\n", 0), 0u) << desync.err;

    // Format version 6 is past the highest this build reads. It is refused with code 2, like any
    // unreadable file, and never played.
    dir.Write("future.txt", "# vandrel replay 6 seed 1\n0\n");
    Result future = RunGame("--headless --replay future.txt");
    EXPECT_EQ(future.code, 2);
    EXPECT_EQ(future.err,
              "vandrel: future.txt: replay format version 6 is not supported (this game reads versions 1 to 5)\n");
}

// Format 1 came before the game's own sin, cos and atan2: such a file still plays, with one line
// saying why its checks may fail, and a real desync is still reported after it.
TEST(Runner, AnOlderReplayPlaysWithOneLineOfWarning) {
    TempDir dir;
    dir.Write("play.keys", PLAY_SCRIPT);
    Result original = RunGame("--headless --seed 77 --input play.keys");
    ASSERT_EQ(original.code, 0) << original.err;
    const std::string replay = dir.Read("last_replay.txt");
    // body keeps everything from the first newline on, so each case replaces only the header line.
    const std::string body = replay.substr(replay.find('\n'));
    const std::string format1 = "vandrel: old.txt: recorded before the game had its own sin, cos and atan2 "
                                "(replay format 1), so its checks may fail\n";
    const std::string math2 = "vandrel: old.txt: recorded with version 2 of the game's sin, cos and atan2 (this is "
                              "1), so its checks may fail\n";
    struct Case {
        std::string header;
        std::string changed_keys;  // replaces "100 UP Z" when set
        int code;
        std::string err;
    } cases[] = {
        {"# vandrel replay 1 seed 77", "", 0, format1 + original.err},
        {"# vandrel replay 1 seed 77", "100 DOWN Z", 1, format1 + "replay desync at pass 119\n"},
        {"# vandrel replay 2 game 0.9.0 math 2 seed 77", "", 0, math2 + original.err},
        {"# vandrel replay 2 game 0.9.0 math 1 seed 77", "", 0, original.err},
    };
    for (const Case& c : cases) {
        std::string text = c.header + body;
        // The +1 skips the leading newline, and 8 is the length of "100 UP Z", so only that line's
        // text is replaced.
        if (!c.changed_keys.empty()) text.replace(text.find("\n100 UP Z\n") + 1, 8, c.changed_keys);
        dir.Write("old.txt", text);
        Result r = RunGame("--headless --replay old.txt");
        EXPECT_EQ(r.code, c.code) << c.header;
        // Only the start of stderr is compared: the warning, when there is one, must come first,
        // followed by the run's usual output or its desync line.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.header;
    }
}

// The first settings file rebinds keys and changes pacing and volume; the second is malformed. A
// headless run must print exactly what it prints with no settings file, and must leave the file
// byte for byte as written.
TEST(Runner, HeadlessRunsIgnoreTheSettingsFile) {
    TempDir dir;
    dir.Write("play.keys", PLAY_SCRIPT);
    const Result plain = RunGame("--headless --seed 5 --input play.keys --trace -");
    ASSERT_EQ(plain.code, 0) << plain.err;
    for (const char* settings : {"key_fire = Space\nkey_up = Z\nframe_pace = display\nmusic_volume = 0\n",
                                 "music_volume = loud\nnonsense\n"}) {
        dir.Write("settings.ini", settings);
        const Result r = RunGame("--headless --seed 5 --input play.keys --trace -");
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, plain.out) << settings;
        EXPECT_EQ(r.err, plain.err) << settings;
        EXPECT_EQ(dir.Read("settings.ini"), settings);
    }
}
