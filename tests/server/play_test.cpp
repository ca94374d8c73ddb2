// A run's play: what changes nothing the server re-plays leaves its id as it is; any change to the
// play gives another id.
#include <gtest/gtest.h>

#include <string>

#include "server/play.h"

namespace {
// Carries the seed, game and math numbers; changing any of them must change the id.
const std::string FIRST_LINE = "# vandrel replay 4 game 1.1.0 math 1 seed 7\n";
// Date, record and claimed score are not part of the play. The passes count is changed only
// together with a matching end and last check.
const std::string HEADER = "# stage 1\n# result left\n# score 690\n# passes 150\n# date 2026-12-13T18:45:01Z\n# record no\n";
// Each session line gives a pass and the keys held from it; the session ends with Z held from pass
// 99.
const std::string SESSION = "# session best 0 0 0 0 0 0 0 0 0 0\n# session 2 DOWN\n# session 3\n# session 99 Z\n";
// Taken after pass 100: the run's first pass is 101.
const std::string START = "# start snapshot 1\n# start pass 0000000000000064\n# start end\n";
// Key lines give a pass and the keys held from then on; the bare 160 lets every key go. The check
// lines and the end follow.
const std::string RUN = "101 LEFT\n130 LEFT X\n160\n# check 159 11\n# check 219 22\n# check 250 33\n# end 251\n";

// Parses the text and hashes the result. A failed parse fails the test with its error and the
// whole text, so every edited variant must stay a valid replay.
std::string Id(const std::string& text) {
    Replay replay;
    std::string error;
    EXPECT_TRUE(ParseReplay(text, replay, error)) << error << "\n" << text;
    return PlayId(replay);
}

// Replaces only the first occurrence. A missing old text is reported as a failure, because the
// unchanged text would otherwise pass every same-id case.
std::string Edit(std::string text, const std::string& old, const std::string& with) {
    const size_t at = text.find(old);
    EXPECT_NE(at, std::string::npos) << old;
    return at == std::string::npos ? text : text.replace(at, old.size(), with);
}
}  // namespace

TEST(Play, WhatThePlayDoesNotHoldLeavesItsIdAlone) {
    const std::string file = FIRST_LINE + HEADER + SESSION + START + RUN;
    const std::string id = Id(file);
    // Lowercase hex, two digits for each of the PLAY_ID_BYTES bytes.
    EXPECT_EQ(id.size(), PLAY_ID_BYTES * 2);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    const struct {
        const char* what;
        std::string text;
    } same[] = {
        {"another date", Edit(file, "18:45:01Z", "18:45:02Z")},
        {"a record", Edit(file, "# record no", "# record yes")},
        {"a comment line", Edit(file, "# start snapshot", "# mine now\n# start snapshot")},
        {"a comment among the keys", Edit(file, "130 LEFT X\n", "130 LEFT X\n# hello\n")},
        {"another claimed score", Edit(file, "# score 690", "# score 99999")},
        {"other digests", Edit(Edit(file, "# check 159 11", "# check 159 12"), "# check 219 22", "# check 219 23")},
        {"other best scores", Edit(file, "best 0 0 0", "best 5 0 0")},
        {"a key line that changes nothing", Edit(file, "130 LEFT X\n", "130 LEFT X\n140 LEFT X\n")},
        {"a session key line that changes nothing", Edit(file, "# session 3\n", "# session 3\n# session 9\n")},
        {"keys written in another order", Edit(file, "130 LEFT X", "130 X LEFT")},
    };
    // Among these, repeating the keys already held at 140, listing keys in another order, and
    // adding an empty session line after an empty one all leave the pressed keys, pass by pass, as
    // they were.
    for (const auto& c : same) EXPECT_EQ(Id(c.text), id) << c.what;

    // The run's keys start from none: a session ending with keys held is let go at the run's first
    // pass whether or not the file says so.
    const std::string held = Edit(FIRST_LINE + HEADER + SESSION + START + RUN, "101 LEFT\n", "105 LEFT\n");
    // With the run's first keys at 105, an explicit empty line at 101 must hash the same as no
    // line at all, since the keys are let go at 101 anyway.
    EXPECT_EQ(Id(held), Id(Edit(held, "105 LEFT\n", "101\n105 LEFT\n")));
}

TEST(Play, EveryChangeToThePlayGivesAnotherId) {
    const std::string file = FIRST_LINE + HEADER + SESSION + START + RUN;
    const std::string id = Id(file);
    const struct {
        const char* what;
        std::string text;
    } other[] = {
        {"another seed", Edit(file, "seed 7", "seed 8")},
        {"another game", Edit(file, "game 1.1.0", "game 1.1.1")},
        {"another math", Edit(file, "math 1", "math 2")},
        {"another end", Edit(Edit(Edit(file, "# end 251", "# end 252"), "# check 250", "# check 251"), "# passes 150",
                             "# passes 151")},
        {"a key changed", Edit(file, "130 LEFT X", "130 LEFT Z")},
        {"a key a pass later", Edit(file, "130 LEFT X", "131 LEFT X")},
        {"a key more in the session", Edit(file, "# session 3\n", "# session 3\n# session 9 UP\n")},
        {"the session's keys a pass later", Edit(file, "# session 99 Z", "# session 98 Z")},
        {"the run's first keys held from the session", Edit(file, "101 LEFT\n", "")},
    };
    // Dropping the 101 line leaves passes 101 to 129 with no keys instead of LEFT, so that case
    // must give a different id.
    for (const auto& c : other) EXPECT_NE(Id(c.text), id) << c.what;
}
