// Scale and placement of the picture inside the window.
#include "platform/sdl_letterbox.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"

LetterboxRect ComputeLetterbox(int window_width, int window_height, bool fill) {
    if (window_width <= 0 || window_height <= 0) {
        return {0, 0, 0, 0};
    }
    // The fractional fit: the limiting side filled exactly, the other rounded down so it never spills.
    const int64_t by_width = int64_t{window_width} * SCREEN_HEIGHT;
    const int64_t by_height = int64_t{window_height} * SCREEN_WIDTH;
    int width = window_width;
    int height = window_height;
    if (by_width <= by_height) {
        height = static_cast<int>(by_width / SCREEN_WIDTH);
    } else {
        width = static_cast<int>(by_height / SCREEN_HEIGHT);
    }
    // An integer scale keeps every pixel square and sharp; take it unless it would leave much of
    // the screen empty (a full-HD screen shows 1.8x rather than a small 1x picture).
    const int scale = std::min(window_width / SCREEN_WIDTH, window_height / SCREEN_HEIGHT);
    if (!fill && scale >= 1 && 4 * SCREEN_WIDTH * scale >= 3 * width) {
        width = SCREEN_WIDTH * scale;
        height = SCREEN_HEIGHT * scale;
    }
    return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}
