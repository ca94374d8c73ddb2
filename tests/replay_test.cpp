// Replay headers: the versions a file carries, what older files still give, malformed first lines
// and the header of a kept run.
#include <gtest/gtest.h>

#include "core/detmath.h"
#include "run/replay.h"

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
    EXPECT_EQ(ReplayWarning(replay), "");
}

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
    EXPECT_EQ(ReplayWarning(replay),
              "recorded before the game had its own sin, cos and atan2 (replay format 1), so its checks may fail");
}

TEST(Replay, RejectsMalformedFirstLinesInOneLine) {
    const std::string expected2 = "line 1: expected '# vandrel replay 2 game VERSION math M seed N'";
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
        {"# vandrel replay 0 seed 1", "replay format version 0 is not supported (this game reads versions 1 to 4)"},
        {"# vandrel replay seed 1", "line 1: the replay format version is missing"},
        {"0 Z", "not a vandrel replay (the first line must be '# vandrel replay 2 game VERSION math M seed N')"},
    };
    for (const auto& c : cases) {
        Replay replay;
        std::string error;
        EXPECT_FALSE(ParseReplay(std::string(c.first_line) + "\n0\n", replay, error)) << c.first_line;
        EXPECT_EQ(error, c.error) << c.first_line;
    }
    Replay replay;
    std::string error;
    EXPECT_TRUE(ParseReplay("# vandrel replay 2 game 1.2.0~rc1+git-3 math 7 seed 0\r\n0\n", replay, error)) << error;
    EXPECT_EQ(replay.game_version, "1.2.0~rc1+git-3");
    EXPECT_EQ(ReplayWarning(replay),
              "recorded with version 7 of the game's sin, cos and atan2 (this is 1), so its checks may fail");
}

TEST(RunHeader, ReadsWhatItWritesAndNamesTheFirstBadLine) {
    const std::string head = "# vandrel replay 3 game 1.1.0 math 1 seed 7\n# stage 9\n# result over\n# score 690\n"
                             "# passes 155\n# date 2026-12-13T18:45:01Z\n";
    const std::string start = "# start snapshot 1\n# start end\n";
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
    EXPECT_EQ(info.start, "snapshot 1\nend\n");
    RunInfo again;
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
        {"# record no\n" + start + "# start end\n", "line 10: a second start snapshot"},
        {start, "the header has no 'record' line"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ParseRunHeader(head + c.tail, info, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}
