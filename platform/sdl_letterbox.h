// Where the 800 x 600 picture goes in a window of any size: centred, 4:3 kept, black bars around.
#pragma once

struct LetterboxRect {
    int x;
    int y;
    int width;
    int height;
};

// Sharp (the default): the largest integer scale that fits, which keeps every pixel square and
// sharp, unless it would fill less than three quarters of what the largest fractional fit fills;
// then that fit. Fill: always the largest fractional fit. An empty window gets an empty rect.
LetterboxRect ComputeLetterbox(int window_width, int window_height, bool fill = false);
