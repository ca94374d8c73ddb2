// Scale and placement of the picture inside the window.
#include "platform/sdl_letterbox.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"

LetterboxRect ComputeLetterbox(int window_width, int window_height) {
    if (window_width <= 0 || window_height <= 0) {
        return {0, 0, 0, 0};
    }
    const int scale = std::min(window_width / SCREEN_WIDTH, window_height / SCREEN_HEIGHT);
    int width = SCREEN_WIDTH * scale;
    int height = SCREEN_HEIGHT * scale;
    if (scale == 0) {
        // Fit the limiting side exactly and round the other one down, so it never spills over.
        const int64_t by_width = int64_t{window_width} * SCREEN_HEIGHT;
        const int64_t by_height = int64_t{window_height} * SCREEN_WIDTH;
        if (by_width <= by_height) {
            width = window_width;
            height = static_cast<int>(by_width / SCREEN_WIDTH);
        } else {
            height = window_height;
            width = static_cast<int>(by_height / SCREEN_HEIGHT);
        }
    }
    return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}
