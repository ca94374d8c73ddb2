// Scale and placement of the picture for a table of window sizes, and the invariants for many more.
#include "platform/sdl_letterbox.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Case {
    int window_width, window_height;
    LetterboxRect expected;
};

TEST(Letterbox, TableOfWindowSizes) {
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}},            // default window: 1x, no bars
        {1600, 1200, {0, 0, 1600, 1200}},        // exactly 2x
        {1599, 1199, {0, 0, 1598, 1199}},        // 2x does not fit yet and 1x would look lost
        {1024, 768, {112, 84, 800, 600}},        // 1x fills enough: sharp and centred
        {1199, 900, {0, 0, 1199, 899}},          // 1x would fill too little (800 of 1199)
        {1066, 800, {133, 100, 800, 600}},       // 1x at exactly three quarters: still integer
        {1920, 1080, {240, 0, 1440, 1080}},      // full HD: 1.8x rather than a small 1x
        {1280, 1024, {0, 32, 1280, 960}},
        {2560, 1440, {480, 120, 1600, 1200}},
        {3840, 2160, {720, 180, 2400, 1800}},    // 3x
        {3200, 1200, {800, 0, 1600, 1200}},      // wide: bars left and right
        {800, 1800, {0, 600, 800, 600}},         // tall: bars above and below
        {400, 300, {0, 0, 400, 300}},            // smaller: exact fractional fit
        {400, 600, {0, 150, 400, 300}},          // width limits
        {800, 300, {200, 0, 400, 300}},          // height limits
        {799, 600, {0, 0, 799, 599}},            // just too narrow: rounded down, never over
        {800, 599, {1, 0, 798, 599}},            // just too low
        {1, 1, {0, 0, 1, 0}},
        {0, 600, {0, 0, 0, 0}},                  // minimised windows report empty sizes
        {800, 0, {0, 0, 0, 0}},
        {-5, -5, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const LetterboxRect r = ComputeLetterbox(c.window_width, c.window_height);
        SCOPED_TRACE(testing::Message() << c.window_width << "x" << c.window_height);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

// For every window size: inside the window, centred, the picture's 4:3 shape kept, and either
// the largest integer scale or the fractional fit, whichever the rule picks.
TEST(Letterbox, FitsCentredAndKeepsTheShape) {
    for (int w = 1; w <= 2000; w += 7) {
        for (int h = 1; h <= 1500; h += 11) {
            const LetterboxRect r = ComputeLetterbox(w, h);
            SCOPED_TRACE(testing::Message() << w << "x" << h);
            ASSERT_GE(r.x, 0);
            ASSERT_GE(r.y, 0);
            ASSERT_LE(r.x + r.width, w);
            ASSERT_LE(r.y + r.height, h);
            ASSERT_LE(std::abs((w - r.width) - 2 * r.x), 1);
            ASSERT_LE(std::abs((h - r.height) - 2 * r.y), 1);
            const bool integer = r.width % 800 == 0 && r.height % 600 == 0 && r.width > 0 &&
                                 r.width / 800 == r.height / 600;
            const int fit_width = int64_t{w} * 600 <= int64_t{h} * 800 ? w : static_cast<int>(int64_t{h} * 800 / 600);
            if (w >= 800 && h >= 600 && 4 * 800 * std::min(w / 800, h / 600) >= 3 * fit_width) {
                ASSERT_TRUE(integer);
                ASSERT_EQ(r.width % 800, 0);
                ASSERT_EQ(r.width / 800, r.height / 600);
                ASSERT_EQ(r.height % 600, 0);
                // No larger integer scale would have fitted.
                ASSERT_TRUE(r.width + 800 > w || r.height + 600 > h);
            } else {
                // Fractional fit: one side fills the window, the other is within a pixel of 4:3.
                ASSERT_TRUE(r.width == w || r.height == h);
                ASSERT_LT(std::abs(int64_t{r.width} * 600 - int64_t{r.height} * 800), 800);
            }
        }
    }
}

}  // namespace
