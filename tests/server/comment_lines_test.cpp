// Comment lines in a replay sent to the server: a few are a note, more (or a long one) are padding.
#include <gtest/gtest.h>

#include <string>

#include "server/comment_lines.h"

namespace {
// The shape of a run replay as the game writes it: its header, fields, session, snapshot, keys,
// checks and end (the snapshot's line is as long as the game's).
std::string Replay(const std::string& between = "") {
    return "# vandrel replay 4 game 1.2.0 math 2 seed 7\n# stage 0\n# result left\n# score 10\n# passes 40\n"
           "# date 2026-12-14T10:00:00Z\n# record no\n# session best 0 0 0 0 0 0 0 0 0 0\n# session 2 Z\n"
           "# start game 1 0\n# start mt " + std::string(7000, '1') + "\n# start end\n# start check 0123456789abcdef\n" +
           between + "120 Z\n# check 150 00000000deadbeef\n# end 160\n";
}

std::string Lines(int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line + "\n";
    return text;
}
}  // namespace

TEST(CommentLines, AFewAreANoteMoreOrALongOneArePadding) {
    const struct {
        const char* what;
        std::string text;
        const char* problem;
    } cases[] = {
        {"the game's own file", Replay(), ""},
        {"as many notes as allowed", Replay(Lines(MAX_COMMENT_LINES, "# played on a train")), ""},
        {"a note as long as allowed", Replay("#" + std::string(MAX_COMMENT_LINE - 1, 'x') + "\n"), ""},
        {"Windows line ends", Replay(Lines(MAX_COMMENT_LINES, "#" + std::string(MAX_COMMENT_LINE - 1, 'x') + "\r")),
         ""},
        {"one note too many", Replay(Lines(MAX_COMMENT_LINES + 1, "# <script>alert(1)</script>")),
         "more than 16 comment or blank lines"},
        {"blank lines count", Replay(Lines(MAX_COMMENT_LINES + 1, "")), "more than 16 comment or blank lines"},
        {"a long note", Replay("# " + std::string(MAX_COMMENT_LINE, 'x') + "\n"),
         "a comment line of more than 160 bytes"},
        {"a word that only starts like a field", Replay(Lines(MAX_COMMENT_LINES + 1, "# scored 10")),
         "more than 16 comment or blank lines"},
    };
    for (const auto& c : cases) EXPECT_EQ(CommentLinesProblem(c.text), c.problem) << c.what;
}
