// Replay headers: the versions a file carries, what older files still give, malformed first lines
// and the header of a kept run.
#include <gtest/gtest.h>

#include "core/detmath.h"
#include "run/records/replay.h"

// One key line is recorded and the text is asked for with 4294967295, the largest seed a uint32_t
// holds, so the header must print it in full and read it back unchanged.
TEST(Replay, WritesTheGameAndMathVersionsAndReadsThemBack) {
    ReplayRecorder recorder;
    recorder.RecordKeys(0, 0);
    const std::string text = recorder.Text(4294967295u, 10);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "# vandrel replay 2 game " VANDREL_VERSION " math " + std::to_string(DETMATH_VERSION) + " seed 4294967295");
    Replay replay;
    std::string error;
    ASSERT_TRUE(ParseReplay(text, replay, error)) << error;
    EXPECT_EQ(replay.format, 2);
    EXPECT_EQ(replay.game_version, VANDREL_VERSION);
    EXPECT_EQ(replay.math_version, DETMATH_VERSION);
    EXPECT_EQ(replay.seed, 4294967295u);
    // An empty warning is what a replay gets when its math version equals the one this build runs.
    EXPECT_EQ(ReplayWarning(replay), "");
}

// A format 1 header has only the seed, so the game version reads back empty; the length comes from
// the '# end 60' line and the one check sits at pass 59.
TEST(Replay, AFormatOneFileLoadsWithAWarning) {
    Replay replay;
    std::string error;
    ASSERT_TRUE(ParseReplay("# vandrel replay 1 seed 7\n0 Z\n# check 59 00000000000000ff\n# end 60\n", replay, error))
        << error;
    EXPECT_EQ(replay.format, 1);
    EXPECT_EQ(replay.game_version, "");
    EXPECT_EQ(replay.seed, 7u);
    EXPECT_EQ(replay.checks.size(), 1u);
    EXPECT_EQ(replay.passes, 60);
    // For format 1 the warning names the format, since such a file carries no math version to
    // compare.
    EXPECT_EQ(ReplayWarning(replay),
              "recorded before the game had its own sin, cos and atan2 (replay format 1), so its checks may fail");
}

TEST(Replay, RejectsMalformedFirstLinesInOneLine) {
    const std::string expected2 = "line 1: expected '# vandrel replay 2 game VERSION math M seed N'";
    // Each first line fails with a one-line error: a missing game or math field, math 0, a seed of
    // 4294967296 (one past the uint32_t range), a version with '/', a 33-character version or a
    // trailing word all get the format 2 pattern, while format 1 gets its own.
    const struct {
        const char* first_line;
        std::string error;
    } cases[] = {
        {"# vandrel replay 2 seed 1", expected2},
        {"# vandrel replay 2 game math 1 seed 1", expected2},
        {"# vandrel replay 2 game 1.1.0 seed 1", expected2},
        {"# vandrel replay 2 game 1.1.0 math 0 seed 1", expected2},
        {"# vandrel replay 2 game 1.1.0 math 1 seed 4294967296", expected2},
        {"# vandrel replay 2 game 1.1/0 math 1 seed 1", expected2},
        {"# vandrel replay 2 game 123456789012345678901234567890123 math 1 seed 1", expected2},
        {"# vandrel replay 2 game 1.1.0 math 1 seed 1 more", expected2},
        {"# vandrel replay 1 game 1.1.0 math 1 seed 1",
         "line 1: expected '# vandrel replay 1 seed N' with N from 0 to 4294967295"},
        {"# vandrel replay 0 seed 1", "replay format version 0 is not supported (this game reads versions 1 to 5)"},
        {"# vandrel replay seed 1", "line 1: the replay format version is missing"},
        {"0 Z", "not a vandrel replay (the first line must be '# vandrel replay 2 game VERSION math M seed N')"},
    };
    for (const auto& c : cases) {
        Replay replay;
        std::string error;
        // A minimal body is added after each first line so that only the header decides the
        // outcome.
        EXPECT_FALSE(ParseReplay(std::string(c.first_line) + "\n0\n", replay, error)) << c.first_line;
        EXPECT_EQ(error, c.error) << c.first_line;
    }
    Replay replay;
    std::string error;
    // A CRLF ending is accepted, and a version with '~', '+' and '-' is kept whole; math 7 differs
    // from this build's, so the warning names both.
    EXPECT_TRUE(ParseReplay("# vandrel replay 2 game 1.2.0~rc1+git-3 math 7 seed 0\r\n0\n# end 1\n", replay, error)) << error;
    EXPECT_EQ(replay.game_version, "1.2.0~rc1+git-3");
    EXPECT_EQ(ReplayWarning(replay),
              "recorded with version 7 of the game's sin, cos and atan2 (this is 1), so its checks may fail");
}

// Format 3 run headers; the three '# start ' lines are gathered, with that prefix dropped, into
// info.start.
TEST(RunHeader, ReadsWhatItWritesAndNamesTheFirstBadLine) {
    const std::string head = "# vandrel replay 3 game 1.1.0 math 1 seed 7\n# stage 9\n# result over\n# score 690\n"
                             "# passes 155\n# date 2026-12-13T18:45:01Z\n";
    const std::string start = "# start snapshot 1\n# start pass 00000000000002bb\n# start end\n";
    RunInfo info;
    std::string error;
    ASSERT_TRUE(ParseRunHeader(head + "# record no\n# practice a_b-1.vreplay 700\n" + start, info, error)) << error;
    EXPECT_EQ(info.stage, 9);
    EXPECT_EQ(info.result, RUN_OVER);
    EXPECT_EQ(info.score, 690);
    EXPECT_EQ(info.passes, 155);
    EXPECT_TRUE(info.practice);
    EXPECT_EQ(info.source, "a_b-1.vreplay");
    EXPECT_EQ(info.source_pass, 700);
    EXPECT_EQ(info.start, "snapshot 1\npass 00000000000002bb\nend\n");
    // first_pass is the pass after the snapshot's: 0x2bb is 699, so 700.
    EXPECT_EQ(info.first_pass, 700);
    RunInfo again;
    // RunReplayText rebuilds the header from the parsed info; parsing it again must give back the
    // same source and snapshot text.
    ASSERT_TRUE(ParseRunHeader(RunReplayText(info, 7, "", 155), again, error)) << error;
    EXPECT_EQ(again.source, info.source);
    EXPECT_EQ(again.start, info.start);

    const struct {
        std::string tail;
        const char* error;
    } cases[] = {
        {"# record maybe\n" + start, "line 7: bad value for 'record'"},
        {"# record no\n# record no\n" + start, "line 8: 'record' is given twice"},
        {"# record yes\n# practice a.vreplay 1\n" + start, "a practice run cannot be a record"},
        // A NUL byte is no part of a file name, whatever strchr says of it.
        {std::string("# record no\n# practice a\0b 1\n", 29) + start, "line 8: expected '# practice REPLAY PASS' once"},
        {"# record no\n# start snapshot 1\n", "the start snapshot is missing or cut short"},
        {"# record no\n" + start + "# start end\n", "line 11: a second start snapshot"},
        {"# record no\n# start snapshot 1\n# start pass zz\n# start end\n", "the start snapshot does not say its pass"},
        {start, "the header has no 'record' line"},
    };
    for (const auto& c : cases) {
        // info is reused across cases; only the failure and its exact text are checked.
        EXPECT_FALSE(ParseRunHeader(head + c.tail, info, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// How long a replay plays comes from its file and must agree with the rest of it: a file can only
// ask for passes in proportion to its size, each checked, or the viewer and the headless check
// would play a small file for ever.
TEST(Replay, ALengthTheFileDoesNotBackIsRefused) {
    // Key at pass 0, checks at 59 and 119: an end of 180 leaves passes 120 to 179 (60 of them)
    // unchecked and is read, while 181 makes it 61 and is refused as the stretch from 120 to 180.
    const std::string head = "# vandrel replay 2 game 1.1.0 math 1 seed 7\n0 Z\n";
    const std::string checks = "# check 59 00000000000000ff\n# check 119 00000000000000ff\n";
    const struct {
        const char* what;
        std::string text;
        const char* error;  // "" when it must be read
    } cases[] = {
        {"checked to the end", head + checks + "# end 180\n", ""},
        {"no end", head + checks, "the replay has no '# end' line"},
        {"a huge end", head + checks + "# end 4611686018427387904\n", "no check between passes 120 and 239"},
        {"one pass too many after the last check", head + checks + "# end 181\n", "no check between passes 120 and 180"},
        {"a gap between checks", head + "# check 59 00000000000000ff\n# check 180 00000000000000ff\n# end 181\n",
         "no check between passes 60 and 179"},
        {"no checks at all", head + "# end 100\n", "no check between passes 0 and 99"},
        {"a key past the end", head + "70 Z\n# check 59 00000000000000ff\n# end 70\n", "a key line for pass 70 is past the end"},
        {"a check past the end", head + checks + "# end 100\n", "a check at pass 119 is outside the replay"},
    };
    for (const auto& c : cases) {
        Replay replay;
        std::string error;
        // A case must parse exactly when its expected error is empty.
        EXPECT_EQ(ParseReplay(c.text, replay, error), *c.error == '\0') << c.what << ": " << error;
        if (*c.error != 0) {
            EXPECT_EQ(error, c.error) << c.what;
        }
    }
    // A run replay ends where its header's passes do, counted from the pass after its snapshot's.
    const std::string run = "# vandrel replay 3 game 1.1.0 math 1 seed 7\n# stage 0\n# result left\n# score 0\n"
                            "# passes 61\n# date 2026-12-13T18:45:01Z\n# record no\n# start snapshot 2\n"
                            "# start pass 0000000000000009\n# start end\n10 Z\n# check 59 00000000000000ff\n"
                            "# check 70 00000000000000ff\n";
    Replay replay;
    std::string error;
    // The snapshot is at pass 9, so the run starts at 10; 61 passes run from 10 to 70, and the end
    // must be 71.
    EXPECT_TRUE(ParseReplay(run + "# end 71\n", replay, error)) << error;
    EXPECT_EQ(replay.run.first_pass, 10);
    // An end far past the header's count is refused by comparing it with the passes the header
    // gives, and the error names both.
    EXPECT_FALSE(ParseReplay(run + "# end 4611686018427387904\n", replay, error));
    EXPECT_EQ(error, "'# end 4611686018427387904' is not where the run's 61 passes end");
    // Without an end line, a run replay is refused just as a plain one is, even though its header
    // states the length.
    EXPECT_FALSE(ParseReplay(run, replay, error));
    EXPECT_EQ(error, "the replay has no '# end' line");
}
