// Inputs the fuzz targets found mishandled: frame numbers past the int64 range, and control
// characters echoed into a one-line error.
#include <gtest/gtest.h>

#include "run/records/key_script.h"
#include "run/setup/options.h"

TEST(OutsideInput, FrameNumbersAreRangeCheckedBeforeTheyCanOverflow) {
    struct Case {
        const char* frame;
        bool accepted;
    } cases[] = {
        {"4611686018427387904", true},   // the last frame a script may name
        {"4611686018427387905", false},
        {"9223372036854775807", false},  // the int64 limit itself
        {"9223372036854775808", false},  // one past it: once wrapped to a negative frame
        {"9611686018427387904", false},
        {"9999999999999999999", false},
    };
    for (const auto& c : cases) {
        KeyScript script;
        std::string error;
        const bool parsed = ParseKeyScript(std::string("0\n") + c.frame + " Z\n", script, error);
        EXPECT_EQ(parsed, c.accepted) << c.frame;
        if (c.accepted) {
            ASSERT_EQ(script.lines.size(), 2u);
            EXPECT_EQ(std::to_string(script.lines[1].pass), c.frame);
        } else {
            EXPECT_EQ(error, std::string("line 2: '") + c.frame + "' is not a frame number");
        }
    }
}

TEST(OutsideInput, AnUnknownOptionIsEchoedOnOneLine) {
    const char* argv[] = {"vandrel", "--bo\ngus\r!\x7f"};
    Options options;
    std::string error;
    EXPECT_FALSE(ParseOptions(2, argv, options, error));
    EXPECT_EQ(error, "unknown option '--bo?gus?!?'");
}
