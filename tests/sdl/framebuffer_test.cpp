// Pixel coverage, clipping and colour of the software rasterizer, checked against per-pixel definitions.
#include "platform/framebuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

// Several cases below use literal coordinates such as 790, 830, 595 and 600 that sit near these
// edges, so they assume this buffer size.
constexpr int W = Framebuffer::kWidth;
constexpr int H = Framebuffer::kHeight;
// Background and ink must differ, or Inked and ExpectCoverage could not tell drawn pixels from
// untouched ones.
constexpr uint32_t kBackground = 0x123456;
constexpr uint32_t kInk = 0xFFAA55;

using PixelSet = std::set<std::pair<int, int>>;

class FramebufferTest : public ::testing::Test {
protected:
    // Paints every pixel in kBackground. Table-driven tests call SetUp again before each row,
    // because the fixture runs it only once per TEST_F.
    void SetUp() override { fb.DrawBox(0, 0, W, H, kBackground, true); }

    // Every pixel whose colour differs from the background.
    PixelSet Inked() const {
        // Reads all W*H pixels, so each call is a full-screen scan.
        PixelSet inked;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (fb.ColorAt(x, y) != kBackground) {
                    inked.insert({x, y});
                }
            }
        }
        return inked;
    }

    // Fails on the first pixel where the buffer and the predicate disagree.
    void ExpectCoverage(const std::function<bool(int, int)>& covered, const std::string& what) const {
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const uint32_t expected = covered(x, y) ? kInk : kBackground;
                // Returning after the first mismatch keeps a broken case to one failure line
                // instead of thousands.
                if (fb.ColorAt(x, y) != expected) {
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex
                                  << fb.ColorAt(x, y) << ", expected " << expected;
                    return;
                }
            }
        }
    }

    Framebuffer fb;
};

// Boxes are half-open: x1 and y1 are drawn, x2 and y2 are not. For example, "single pixel" (5, 6,
// 6, 7) covers only (5, 6).
struct BoxCase {
    const char* name;
    int x1, y1, x2, y2;
};

// Empty, inverted and fully off-screen rows must draw nothing. The INT_MIN/INT_MAX and ±100000
// rows check that clipping copes with widths and heights that overflow an int.
const BoxCase kBoxCases[] = {
    {"bullet 7x7", 100, 200, 107, 207},
    {"single pixel", 5, 6, 6, 7},
    {"one pixel wide", 50, 10, 51, 30},
    {"two pixels wide", 50, 10, 52, 30},
    {"one pixel high", 10, 50, 30, 51},
    {"two pixels high", 10, 50, 30, 52},
    {"whole screen", 0, 0, W, H},
    {"touching top left corner", 0, 0, 10, 10},
    {"touching bottom right corner", W - 10, H - 10, W, H},
    {"enemy past left edge", -30, 100, 10, 140},
    {"enemy past right edge", 790, 100, 830, 140},
    {"past top edge", 100, -30, 140, 10},
    {"past bottom edge", 100, 590, 140, 630},
    {"border just off left", -1, 20, 5, 30},
    {"border just off right", 795, 20, W + 1, 30},
    {"over every edge", -5, -5, W + 5, H + 5},
    {"far beyond every edge", -100000, -100000, 100000, 100000},
    {"int extremes", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {"fully left", -50, 10, -10, 20},
    {"fully right", W, 10, W + 40, 20},
    {"fully above", 10, -40, 20, 0},
    {"fully below", 10, H, 20, H + 40},
    {"empty width", 10, 10, 10, 20},
    {"empty height", 10, 10, 20, 10},
    {"inverted", 20, 20, 10, 10},
};

TEST_F(FramebufferTest, FilledBoxCoversHalfOpenArea) {
    for (const BoxCase& c : kBoxCases) {
        SetUp();
        fb.DrawBox(c.x1, c.y1, c.x2, c.y2, kInk, true);
        ExpectCoverage([&](int x, int y) { return c.x1 <= x && x < c.x2 && c.y1 <= y && y < c.y2; }, c.name);
    }
}

TEST_F(FramebufferTest, OutlineCoversOnlyTheBorderOfTheArea) {
    for (const BoxCase& c : kBoxCases) {
        SetUp();
        fb.DrawBox(c.x1, c.y1, c.x2, c.y2, kInk, false);
        ExpectCoverage(
            [&](int x, int y) {
                const bool inside = c.x1 <= x && x < c.x2 && c.y1 <= y && y < c.y2;
                // A pixel is on the border if it is in the first or last column or row of the
                // unclipped box. For "border just off left" (-1, 20, 5, 30), the left column x =
                // -1 is off-screen, so column 0 is inked only at y 20 and 29. A two-pixel-wide box
                // is all border.
                const bool on_border = x == c.x1 || x == c.x2 - 1 || y == c.y1 || y == c.y2 - 1;
                return inside && on_border;
            },
            c.name);
    }
}

// The outline is drawn over the fill and overwrites only the edge ring, so interior pixels such as
// (103, 203) keep the fill. x = 107 is x2 and stays background.
TEST_F(FramebufferTest, BulletOutlineOverFillLeavesFillInside) {
    fb.DrawBox(100, 200, 107, 207, 0xFFFFFF, true);
    fb.DrawBox(100, 200, 107, 207, 0x808080, false);
    EXPECT_EQ(fb.ColorAt(100, 200), 0x808080u);
    EXPECT_EQ(fb.ColorAt(106, 206), 0x808080u);
    EXPECT_EQ(fb.ColorAt(103, 203), 0xFFFFFFu);
    EXPECT_EQ(fb.ColorAt(101, 201), 0xFFFFFFu);
    EXPECT_EQ(fb.ColorAt(107, 203), kBackground);
}

// The top byte of a colour is dropped and every stored pixel has alpha 0xFF: 0xAB00FF00 is stored
// as 0xFF00FF00, and Clear leaves opaque black.
TEST_F(FramebufferTest, ColourIgnoresHighBitsAndPixelsStayOpaque) {
    fb.DrawBox(0, 0, 2, 1, 0xAB00FF00, true);
    fb.DrawLine(0, 1, 2, 1, 0x01FF0000);
    EXPECT_EQ(fb.Pixels()[0], 0xFF00FF00u);
    EXPECT_EQ(fb.Pixels()[W], 0xFFFF0000u);
    fb.Clear();
    EXPECT_EQ(fb.Pixels()[0], 0xFF000000u);
    EXPECT_EQ(fb.Pixels()[W * H - 1], 0xFF000000u);
}

struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
    std::function<bool(int, int)> covered;
};

// Straight lines are half-open like boxes: the start is lit, the end is not. Leftwards 15 to 10
// covers 15 down to 11. Zero length draws nothing, one step draws only its start, and lines lying
// wholly off-screen draw nothing.
TEST_F(FramebufferTest, StraightLinesLeaveOutTheEndPoint) {
    const LineCase cases[] = {
        {"rightwards", 10, 5, 15, 5, [](int x, int y) { return y == 5 && x >= 10 && x < 15; }},
        {"leftwards", 15, 5, 10, 5, [](int x, int y) { return y == 5 && x > 10 && x <= 15; }},
        {"downwards", 7, 20, 7, 24, [](int x, int y) { return x == 7 && y >= 20 && y < 24; }},
        {"upwards", 7, 24, 7, 20, [](int x, int y) { return x == 7 && y > 20 && y <= 24; }},
        {"zero length", 30, 30, 30, 30, [](int, int) { return false; }},
        {"one step", 30, 30, 31, 30, [](int x, int y) { return x == 30 && y == 30; }},
        {"grid row", 0, 137, 400, 137, [](int x, int y) { return y == 137 && x < 400; }},
        {"grid column", 300, 0, 300, 600, [](int x, int) { return x == 300; }},
        {"clipped both ends", -30, 9, 830, 9, [](int, int y) { return y == 9; }},
        {"clipped leftwards", 830, 9, -30, 9, [](int, int y) { return y == 9; }},
        {"ends at the left edge", 10, 9, -1, 9, [](int x, int y) { return y == 9 && x <= 10; }},
        {"column clipped", 0, -10, 0, 610, [](int x, int) { return x == 0; }},
        {"row below the screen", 0, H, 400, H, [](int, int) { return false; }},
        {"column right of the screen", W, 0, W, 600, [](int, int) { return false; }},
        {"row above the screen", 0, -1, 400, -1, [](int, int) { return false; }},
        {"row left of the screen", -50, 3, -1, 3, [](int, int) { return false; }},
        {"int extremes", INT_MIN, 4, INT_MAX, 4, [](int, int y) { return y == 4; }},
        {"diagonal", 0, 0, 5, 5, [](int x, int y) { return x == y && x < 5; }},
        {"anti-diagonal", 10, 0, 5, 5, [](int x, int y) { return x + y == 10 && y < 5; }},
    };
    for (const LineCase& c : cases) {
        SetUp();
        fb.DrawLine(c.x1, c.y1, c.x2, c.y2, kInk);
        ExpectCoverage(c.covered, c.name);
    }
}

// The pixels of a general line, one per step along its longer axis, each within half a pixel of
// the ideal line, starting at the start point and stopping one short of the end point.
TEST_F(FramebufferTest, GeneralLinesStepAlongTheMajorAxisCloseToTheIdealLine) {
    // The cases cover a shallow line, its reverse, steep lines going left, a near-horizontal one,
    // a long steep line crossing the screen and a very steep short one.
    const int lines[][4] = {{10, 10, 60, 30}, {60, 30, 10, 10}, {100, 100, 90, 300}, {5, 400, 300, 399},
                            {700, 50, 10, 590}, {20, 20, 23, 500}};
    for (const auto& l : lines) {
        SetUp();
        fb.DrawLine(l[0], l[1], l[2], l[3], kInk);
        const PixelSet inked = Inked();
        const int dx = l[2] - l[0];
        const int dy = l[3] - l[1];
        // One pixel per major-axis step. For (10, 10) to (60, 30), dx is 50 and dy is 20, so
        // exactly 50 pixels.
        const int steps = std::max(std::abs(dx), std::abs(dy));
        SCOPED_TRACE(testing::Message() << l[0] << "," << l[1] << " -> " << l[2] << "," << l[3]);
        EXPECT_EQ(inked.size(), static_cast<size_t>(steps));
        EXPECT_EQ(inked.count({l[0], l[1]}), 1u);
        EXPECT_EQ(inked.count({l[2], l[3]}), 0u);
        for (const auto& [x, y] : inked) {
            // Distance along the minor axis from the ideal line through the start and end.
            const double t = std::abs(dx) >= std::abs(dy) ? double(x - l[0]) / dx : double(y - l[1]) / dy;
            const double ideal_x = l[0] + t * dx;
            const double ideal_y = l[1] + t * dy;
            EXPECT_LE(std::abs(x - ideal_x) + std::abs(y - ideal_y), 0.5 + 1e-9) << x << "," << y;
            EXPECT_GE(t, 0.0);
            EXPECT_LT(t, 1.0);
        }
    }
}

// A clipped line lights exactly the on-screen pixels of the same line drawn in full.
TEST_F(FramebufferTest, ClippedGeneralLineMatchesTheUnclippedOne) {
    // Each line is first drawn shifted by (200, 100). Its pixels that map back to non-negative
    // coordinates form the expected set, and the unshifted draw must light exactly those. So
    // clipping at the left and top edges must not move any pixel of the line.
    const int lines[][4] = {{-50, 10, 150, 90}, {150, 90, -50, 10}, {30, -70, 80, 230}, {-120, 500, 60, 420}};
    for (const auto& l : lines) {
        SetUp();
        fb.DrawLine(l[0] + 200, l[1] + 100, l[2] + 200, l[3] + 100, kInk);
        PixelSet expected;
        for (const auto& [x, y] : Inked()) {
            if (x - 200 >= 0 && y - 100 >= 0) {
                expected.insert({x - 200, y - 100});
            }
        }
        SetUp();
        fb.DrawLine(l[0], l[1], l[2], l[3], kInk);
        EXPECT_EQ(Inked(), expected) << l[0] << "," << l[1] << " -> " << l[2] << "," << l[3];
    }
}

TEST_F(FramebufferTest, GeneralLinesFarOffScreenDrawNothingOrTheirVisiblePart) {
    // Only the first line can reach the screen. The second lies far left and the third far right.
    // Any pixel drawn must therefore sit on or beside the diagonal, and drawing nothing also
    // passes.
    fb.DrawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX - 1, kInk);
    fb.DrawLine(-1000000, 5, -900000, 7000, kInk);
    fb.DrawLine(INT_MAX, 0, INT_MAX - 10, 600, kInk);
    for (const auto& [x, y] : Inked()) {
        EXPECT_LE(std::abs(x - y), 1) << x << "," << y;
    }
}

TEST_F(FramebufferTest, MaskBlendsTheColourByCoverage) {
    fb.Clear();
    // Each coverage byte scales the colour over the black ground. 128 turns 0xFF into 0x80 and
    // 0x80 into 0x40, 64 gives 0x40 and 0x20, 255 gives the full colour and 0 leaves black.
    const uint8_t mask[] = {0, 128, 255,
                            255, 64, 0};
    fb.BlendMask(10, 20, mask, 3, 2, 0xFF8000);
    EXPECT_EQ(fb.ColorAt(10, 20), 0x000000u);
    EXPECT_EQ(fb.ColorAt(11, 20), 0x804000u);
    EXPECT_EQ(fb.ColorAt(12, 20), 0xFF8000u);
    EXPECT_EQ(fb.ColorAt(10, 21), 0xFF8000u);
    EXPECT_EQ(fb.ColorAt(11, 21), 0x402000u);
    EXPECT_EQ(fb.ColorAt(12, 21), 0x000000u);
    // Pixels just past the 3 by 2 mask stay black, so the mask's width and height bound the write.
    EXPECT_EQ(fb.ColorAt(13, 20), 0x000000u);
    EXPECT_EQ(fb.ColorAt(10, 22), 0x000000u);
    // Half coverage over white mixes both.
    fb.DrawBox(0, 0, 1, 1, 0xFFFFFF, true);
    const uint8_t half = 128;
    fb.BlendMask(0, 0, &half, 1, 1, 0x0000FF);
    // Coverage 128 moves each channel about halfway from white toward the colour: red and green
    // fall from 0xFF to 0x7F, and blue stays 0xFF.
    EXPECT_EQ(fb.ColorAt(0, 0), 0x7F7FFFu);
}

TEST_F(FramebufferTest, MaskIsClippedAtEveryEdge) {
    const uint8_t full[4 * 3] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const struct {
        int x, y;
    } places[] = {{-2, -1}, {W - 2, H - 1}, {-4, 10}, {W, 10}, {10, -3}, {10, H}, {-100000, 5}, {INT_MIN / 2, 0}};
    for (const auto& p : places) {
        SetUp();
        fb.BlendMask(p.x, p.y, full, 4, 3, kInk);
        ExpectCoverage([&](int x, int y) { return x >= p.x && x < p.x + 4 && y >= p.y && y < p.y + 3; },
                       "mask at " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
}

// Lent memory with padding after each row, as a locked texture may have: every operation draws the
// same picture as in the buffer's own memory, and the padding is never written.
TEST(FramebufferTarget, LentRowsDrawTheSamePictureAndLeaveThePaddingAlone) {
    // Three extra words per row act as padding, filled with a sentinel so that any write past a
    // row's W pixels shows up.
    constexpr int kStride = W + 3;
    constexpr uint32_t kPadding = 0xDEADBEEF;
    std::vector<uint32_t> lent(static_cast<size_t>(kStride) * H, kPadding);
    Framebuffer own;
    Framebuffer borrowing;
    borrowing.Target(lent.data(), kStride);
    const uint8_t mask[2 * 2] = {255, 128, 0, 64};
    // Both buffers receive the same calls. The boxes, lines and mask all cross the right or bottom
    // edge, where a stride error would spill into the padding.
    for (Framebuffer* fb : {&own, &borrowing}) {
        fb->Clear();
        fb->DrawBox(-5, -5, W + 5, H + 5, 0x303030, false);
        fb->DrawBox(W - 4, 100, W + 10, 120, kInk, true);
        fb->DrawLine(-20, -7, W + 30, H + 11, 0x00FF00);
        // The last column, next to the padding, is drawn over the full height.
        fb->DrawLine(W - 1, 0, W - 1, H, 0x0000FF);
        // Only the mask's top-left pixel lands on-screen, at the bottom-right corner.
        fb->BlendMask(W - 1, H - 1, mask, 2, 2, 0xFF8000);
    }
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            ASSERT_EQ(borrowing.ColorAt(x, y), own.ColorAt(x, y)) << x << "," << y;
        }
        for (int x = W; x < kStride; ++x) {
            ASSERT_EQ(lent[static_cast<size_t>(y) * kStride + x], kPadding) << "row " << y;
        }
    }
    EXPECT_EQ(borrowing.Pixels(), lent.data());
    // Back to memory of its own, cleared; the lent memory is left as it was.
    borrowing.Target(nullptr, 0);
    EXPECT_EQ(borrowing.Stride(), W);
    EXPECT_EQ(borrowing.ColorAt(W - 2, 110), 0u);
    // The mask drops the alpha byte the buffer stores with each pixel.
    EXPECT_EQ(lent[110 * kStride + W - 2] & 0xFFFFFF, kInk);
}

}  // namespace
