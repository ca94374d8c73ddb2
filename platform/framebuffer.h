// The 800 x 600 software back buffer and its rasterizer: boxes, lines and alpha-mask blits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

// Pixels are 0xAARRGGBB with alpha always 0xFF, so the buffer uploads as ARGB8888 unchanged.
// It draws into memory of its own or into memory lent to it, such as a locked texture.
class Framebuffer {
public:
    static constexpr int kWidth = SCREEN_WIDTH;
    static constexpr int kHeight = SCREEN_HEIGHT;

    // Whether the buffer starts with memory of its own (cleared) or with none: a buffer that is
    // lent memory (Target) before it draws anything would only fault in a frame's pages and drop
    // them, some 7 ms of a window's start-up. Without memory, nothing may draw before Target.
    enum class Memory { OWN, NONE_UNTIL_LENT };

    explicit Framebuffer(Memory memory = Memory::OWN);
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    // Draws from now on into kHeight rows of kWidth pixels, the rows `stride` pixels apart, which
    // the caller keeps valid; what they hold is kept. Null goes back to memory of its own, cleared.
    void Target(uint32_t* pixels, int stride);

    void Clear();
    // Covers x1 <= x < x2, y1 <= y < y2, or only that area's 1-pixel border; clipped to the screen.
    void DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool fill);
    // A 1-pixel line from (x1, y1) towards (x2, y2), the end point left out; clipped.
    void DrawLine(int x1, int y1, int x2, int y2, uint32_t color);
    // Blends color into the buffer through a coverage mask (0 = untouched, 255 = color),
    // whose top left pixel lands at (x, y); clipped.
    void BlendMask(int x, int y, const uint8_t* mask, int mask_width, int mask_height, uint32_t color);

    const uint32_t* Pixels() const { return pixels_; }
    // Pixels from the start of one row to the start of the next.
    int Stride() const { return stride_; }
    // The 0xRRGGBB colour at (x, y), which must lie on the screen.
    uint32_t ColorAt(int x, int y) const { return pixels_[y * stride_ + x] & 0xFFFFFF; }

private:
    void FillSpan(int x1, int x2, int y, uint32_t pixel);
    void FillColumn(int x, int y1, int y2, uint32_t pixel);

    uint32_t* Row(int y) { return pixels_ + static_cast<ptrdiff_t>(y) * stride_; }

    std::vector<uint32_t> own_;
    uint32_t* pixels_ = nullptr;
    int stride_ = kWidth;
};
