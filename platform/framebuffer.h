// The 800 x 600 software back buffer and its rasterizer: boxes, lines and alpha-mask blits.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

// Pixels are 0xAARRGGBB with alpha always 0xFF, so the buffer uploads as ARGB8888 unchanged.
class Framebuffer {
public:
    static constexpr int kWidth = SCREEN_WIDTH;
    static constexpr int kHeight = SCREEN_HEIGHT;

    Framebuffer();

    void Clear();
    // Covers x1 <= x < x2, y1 <= y < y2, or only that area's 1-pixel border; clipped to the screen.
    void DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool fill);
    // A 1-pixel line from (x1, y1) towards (x2, y2), the end point left out; clipped.
    void DrawLine(int x1, int y1, int x2, int y2, uint32_t color);
    // Blends color into the buffer through a coverage mask (0 = untouched, 255 = color),
    // whose top left pixel lands at (x, y); clipped.
    void BlendMask(int x, int y, const uint8_t* mask, int mask_width, int mask_height, uint32_t color);

    const uint32_t* Pixels() const { return pixels_.data(); }
    // The 0xRRGGBB colour at (x, y), which must lie on the screen.
    uint32_t ColorAt(int x, int y) const { return pixels_[y * kWidth + x] & 0xFFFFFF; }

private:
    void FillSpan(int x1, int x2, int y, uint32_t pixel);
    void FillColumn(int x, int y1, int y2, uint32_t pixel);

    std::vector<uint32_t> pixels_;
};
