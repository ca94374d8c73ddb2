// Rasterizer of the software back buffer: every operation clips to the screen before it writes.
#include "platform/framebuffer.h"

#include <algorithm>

namespace {

constexpr uint32_t kOpaque = 0xFF000000;

uint32_t ToPixel(uint32_t color) { return kOpaque | (color & 0xFFFFFF); }

// The half-open range of steps i (0 <= i < steps) for which start + i * dir lies in [0, size).
// Works in 64 bits so that coordinates far off the screen cannot overflow.
void ClipSteps(int64_t start, int dir, int64_t steps, int64_t size, int64_t& first, int64_t& last) {
    if (dir > 0) {
        first = std::max<int64_t>(0, -start);
        last = std::min<int64_t>(steps, size - start);
    } else {
        first = std::max<int64_t>(0, start - size + 1);
        last = std::min<int64_t>(steps, start + 1);
    }
}

}  // namespace

Framebuffer::Framebuffer(Memory memory) {
    if (memory == Memory::OWN) Target(nullptr, 0);
}

void Framebuffer::Target(uint32_t* pixels, int stride) {
    if (pixels == nullptr) {
        own_.assign(kWidth * kHeight, kOpaque);
        pixels_ = own_.data();
        stride_ = kWidth;
        return;
    }
    // Borrowed memory replaces the buffer's own, which would only take up room.
    std::vector<uint32_t>().swap(own_);
    pixels_ = pixels;
    stride_ = stride;
}

void Framebuffer::Clear() {
    for (int y = 0; y < kHeight; ++y) {
        FillSpan(0, kWidth, y, kOpaque);
    }
}

void Framebuffer::FillSpan(int x1, int x2, int y, uint32_t pixel) { std::fill_n(Row(y) + x1, x2 - x1, pixel); }

void Framebuffer::FillColumn(int x, int y1, int y2, uint32_t pixel) {
    uint32_t* p = Row(y1) + x;
    for (int y = y1; y < y2; ++y, p += stride_) {
        *p = pixel;
    }
}

void Framebuffer::DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool fill) {
    if (x2 <= x1 || y2 <= y1) {
        return;
    }
    const int cx1 = std::max(x1, 0);
    const int cx2 = std::min(x2, kWidth);
    const int cy1 = std::max(y1, 0);
    const int cy2 = std::min(y2, kHeight);
    if (cx1 >= cx2 || cy1 >= cy2) {
        return;
    }
    const uint32_t pixel = ToPixel(color);
    if (fill) {
        for (int y = cy1; y < cy2; ++y) {
            FillSpan(cx1, cx2, y, pixel);
        }
        return;
    }
    // Each border line is drawn only where it lies on the screen; a clipped-off edge stays open.
    if (y1 >= 0) {
        FillSpan(cx1, cx2, y1, pixel);
    }
    if (y2 <= kHeight && y2 - 1 > y1) {
        FillSpan(cx1, cx2, y2 - 1, pixel);
    }
    if (x1 >= 0) {
        FillColumn(x1, cy1, cy2, pixel);
    }
    if (x2 <= kWidth && x2 - 1 > x1) {
        FillColumn(x2 - 1, cy1, cy2, pixel);
    }
}

void Framebuffer::DrawLine(int x1, int y1, int x2, int y2, uint32_t color) {
    const int64_t dx = int64_t{x2} - x1;
    const int64_t dy = int64_t{y2} - y1;
    const int64_t adx = dx < 0 ? -dx : dx;
    const int64_t ady = dy < 0 ? -dy : dy;
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    const uint32_t pixel = ToPixel(color);
    const bool x_major = adx >= ady;
    const int64_t steps = x_major ? adx : ady;
    if (steps == 0) {
        return;
    }
    // Step along the major axis only over the part that lies on the screen, so the loop
    // never runs longer than the screen is wide, however far away the end points are.
    int64_t first = 0;
    int64_t last = 0;
    if (x_major) {
        ClipSteps(x1, sx, steps, kWidth, first, last);
    } else {
        ClipSteps(y1, sy, steps, kHeight, first, last);
    }
    if (dx == 0 || dy == 0) {
        if (x_major) {
            if (y1 < 0 || y1 >= kHeight || first >= last) {
                return;
            }
            const int64_t a = x1 + sx * first;
            const int64_t b = x1 + sx * (last - 1);
            FillSpan(static_cast<int>(std::min(a, b)), static_cast<int>(std::max(a, b)) + 1, y1, pixel);
        } else {
            if (x1 < 0 || x1 >= kWidth || first >= last) {
                return;
            }
            const int64_t a = y1 + sy * first;
            const int64_t b = y1 + sy * (last - 1);
            FillColumn(x1, static_cast<int>(std::min(a, b)), static_cast<int>(std::max(a, b)) + 1, pixel);
        }
        return;
    }
    // Bresenham in closed form: the minor offset of step i is i * minor / major rounded half up.
    // 128-bit products keep it exact for any pair of int end points.
    const int64_t minor = x_major ? ady : adx;
    for (int64_t i = first; i < last; ++i) {
        const int64_t offset = static_cast<int64_t>((static_cast<__int128>(2) * i * minor + steps) /
                                                    (static_cast<__int128>(2) * steps));
        const int64_t x = x_major ? x1 + sx * i : x1 + sx * offset;
        const int64_t y = x_major ? y1 + sy * offset : y1 + sy * i;
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) {
            Row(static_cast<int>(y))[x] = pixel;
        }
    }
}

void Framebuffer::BlendMask(int x, int y, const uint8_t* mask, int mask_width, int mask_height,
                            uint32_t color) {
    // In 64 bits: a mask placed near INT_MIN or INT_MAX must not overflow the clip bounds.
    const int64_t first_col = std::max<int64_t>(0, -int64_t{x});
    const int64_t end_col = std::min<int64_t>(mask_width, int64_t{kWidth} - x);
    const int64_t first_row = std::max<int64_t>(0, -int64_t{y});
    const int64_t end_row = std::min<int64_t>(mask_height, int64_t{kHeight} - y);
    if (first_col >= end_col || first_row >= end_row) {
        return;
    }
    const int col1 = static_cast<int>(first_col);
    const int col2 = static_cast<int>(end_col);
    const int row1 = static_cast<int>(first_row);
    const int row2 = static_cast<int>(end_row);
    const uint32_t pixel = ToPixel(color);
    const uint32_t sr = (color >> 16) & 0xFF;
    const uint32_t sg = (color >> 8) & 0xFF;
    const uint32_t sb = color & 0xFF;
    for (int row = row1; row < row2; ++row) {
        const uint8_t* m = mask + row * mask_width;
        uint32_t* line = Row(y + row);
        for (int col = col1; col < col2; ++col) {
            const uint32_t a = m[col];
            if (a == 0) {
                continue;
            }
            uint32_t& d = line[x + col];
            if (a == 255) {
                d = pixel;
                continue;
            }
            const uint32_t dst = d;
            const uint32_t na = 255 - a;
            const uint32_t r = (sr * a + ((dst >> 16) & 0xFF) * na + 127) / 255;
            const uint32_t g = (sg * a + ((dst >> 8) & 0xFF) * na + 127) / 255;
            const uint32_t b = (sb * a + (dst & 0xFF) * na + 127) / 255;
            d = kOpaque | (r << 16) | (g << 8) | b;
        }
    }
}
