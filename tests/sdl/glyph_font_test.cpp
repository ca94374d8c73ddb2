// Text through the glyph cache: placement of the top left corner, advance, colour and clipping.
#include "platform/sdl_font.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Inked = std::vector<std::pair<std::pair<int, int>, uint32_t>>;

// Every non-black pixel with its colour, in scan order.
Inked InkedPixels(const Framebuffer& fb) {
    Inked inked;
    // Walks rows top to bottom and each row left to right, so the list comes out in scan order and
    // two captures of the same picture compare equal element by element. A colour of 0 is taken as
    // background, so an untouched framebuffer gives an empty list.
    for (int y = 0; y < Framebuffer::kHeight; ++y) {
        for (int x = 0; x < Framebuffer::kWidth; ++x) {
            if (fb.ColorAt(x, y) != 0) {
                inked.push_back({{x, y}, fb.ColorAt(x, y)});
            }
        }
    }
    return inked;
}

// Moves every pixel by (dx, dy) and keeps each colour. A uniform shift keeps scan order, so the
// result can be compared directly with a fresh InkedPixels capture. For example, ((100, 50), c)
// with dx 3 and dy 7 becomes ((103, 57), c).
Inked Shifted(const Inked& inked, int dx, int dy) {
    Inked moved;
    for (const auto& [pos, color] : inked) {
        moved.push_back({{pos.first + dx, pos.second + dy}, color});
    }
    return moved;
}

class GlyphFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        // When Load fails, GTEST_SKIP in SetUp skips the test body. A machine without the font
        // then reports these tests as skipped rather than failed.
        if (!font.Load(FONT_PATHS)) {
            GTEST_SKIP() << "DejaVu Sans Mono is not installed";
        }
    }

    // gtest builds the fixture anew for each test, so every test starts with a fresh font and
    // framebuffer.
    GlyphFont font;
    Framebuffer fb;
};

TEST_F(GlyphFontTest, MetricsAreAboutSixteenPixelsMonospace) {
    EXPECT_GE(font.LineHeight(), 14);
    EXPECT_LE(font.LineHeight(), 18);
    EXPECT_GE(font.Advance(), 7);
    EXPECT_LE(font.Advance(), 10);
}

TEST_F(GlyphFontTest, TextSitsBelowAndRightOfItsCorner) {
    font.Draw(fb, 420, 140, 0xFFFFFF, "SCORE :      120");
    const Inked inked = InkedPixels(fb);
    ASSERT_FALSE(inked.empty());
    // The bounds start at the opposite extremes, so the first inked pixel sets all four of them.
    int min_x = 800, max_x = 0, min_y = 600, max_y = 0;
    for (const auto& [pos, color] : inked) {
        min_x = std::min(min_x, pos.first);
        max_x = std::max(max_x, pos.first);
        min_y = std::min(min_y, pos.second);
        max_y = std::max(max_y, pos.second);
    }
    EXPECT_GE(min_x, 420);
    EXPECT_LE(min_x, 422);  // 'S' has only a small left bearing
    // The string has 16 characters, so with an advance of 8 the cells span x 420 to 547. Ink must
    // then stop before 548 and reach at least 540.
    EXPECT_LT(max_x, 420 + 16 * font.Advance());
    EXPECT_GE(max_x, 420 + 15 * font.Advance());  // the last '0' reaches into the 16th cell
    EXPECT_GE(min_y, 140);
    EXPECT_LE(min_y, 140 + font.LineHeight() / 3);  // capitals start near the top of the line
    EXPECT_LT(max_y, 140 + font.LineHeight());
}

TEST_F(GlyphFontTest, PlacementMovesWithTheCornerAndEachCharacterByOneAdvance) {
    font.Draw(fb, 100, 50, 0xFFFFFF, "H");
    const Inked one = InkedPixels(fb);
    fb.Clear();
    font.Draw(fb, 103, 57, 0xFFFFFF, "H");
    // Moving the corner by (3, 7) must move every pixel by exactly (3, 7) with the same colours.
    // This rules out any rounding that depends on position.
    EXPECT_EQ(InkedPixels(fb), Shifted(one, 3, 7));
    fb.Clear();
    font.Draw(fb, 100, 50, 0xFFFFFF, " H");
    // A leading space must shift the H by exactly one advance and add no ink of its own.
    EXPECT_EQ(InkedPixels(fb), Shifted(one, font.Advance(), 0));
}

TEST_F(GlyphFontTest, GlyphsTakeTheColourScaledByCoverage) {
    // The colour 0xFF8000 has red 255, green 128 and blue 0. Scaling all channels by the same
    // coverage keeps blue at 0 and green about half of red. For example, r 128 with g 64 passes
    // the check below.
    font.Draw(fb, 10, 10, 0xFF8000, "FPS 58.8");
    const Inked inked = InkedPixels(fb);
    ASSERT_FALSE(inked.empty());
    bool full = false;
    for (const auto& [pos, color] : inked) {
        const uint32_t r = color >> 16, g = (color >> 8) & 0xFF, b = color & 0xFF;
        EXPECT_EQ(b, 0u);
        EXPECT_NEAR(static_cast<double>(g), r / 2.0, 1.0);
        // At least one pixel must carry the unscaled colour, which needs full coverage somewhere.
        full = full || color == 0xFF8000;
    }
    EXPECT_TRUE(full) << "stems of F, P and 8 are fully covered";
}

TEST_F(GlyphFontTest, TextIsClippedAtTheScreenEdges) {
    // The first string starts above and left of the screen and loses its top left. The second runs
    // off the bottom right. The third lies far outside and must draw nothing, so every inked pixel
    // must belong to the visible part of one of the first two strings.
    font.Draw(fb, -5, -6, 0xFFFFFF, "WWWW");
    font.Draw(fb, 795, 590, 0xFFFFFF, "WWWW");
    font.Draw(fb, -100000, 100000, 0xFFFFFF, "W");
    const Inked inked = InkedPixels(fb);
    EXPECT_FALSE(inked.empty());
    for (const auto& [pos, color] : inked) {
        const bool top_left = pos.first < 4 * font.Advance() && pos.second < font.LineHeight();
        const bool bottom_right = pos.first >= 795 && pos.second >= 590;
        EXPECT_TRUE(top_left || bottom_right) << pos.first << "," << pos.second;
    }
}

TEST_F(GlyphFontTest, CharactersOutsidePrintableAsciiAreBlank) {
    // Tab, 0x7F and bytes above 0x7F all lie outside printable ASCII. The empty string and nullptr
    // must also be accepted and draw nothing.
    font.Draw(fb, 0, 0, 0xFFFFFF, "\t\x7f\xc3\xa9");
    font.Draw(fb, 0, 0, 0xFFFFFF, "");
    font.Draw(fb, 0, 0, 0xFFFFFF, nullptr);
    EXPECT_TRUE(InkedPixels(fb).empty());
}

TEST(GlyphFontMissing, NoFontDrawsNothingAndSaysSoOnce) {
    // The path list is terminated by nullptr.
    const char* const nowhere[] = {"/nonexistent/DejaVuSansMono.ttf", nullptr};
    GlyphFont font;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(font.Load(nowhere));
    const std::string errors = testing::internal::GetCapturedStderr();
    // This holds when the first newline is the last character, so a message spread over several
    // lines fails.
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    Framebuffer fb;
    font.Draw(fb, 10, 10, 0xFFFFFF, "PAUSE");
    EXPECT_TRUE(InkedPixels(fb).empty());
    // A font that never loaded reports a line height of 0.
    EXPECT_EQ(font.LineHeight(), 0);
}

}  // namespace
