// Drawing helpers over the platform: boxes centred on a point, and formatted text.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "view/palette.h"

// Whether the frame's draw calls go anywhere. When not, each layer leaves them out (half of a
// headless pass) but keeps what it changes in the game.
inline bool Drawing() { return Plat().WantsDrawing(); }

// A box of half-width hw and half-height hh around (x, y); corners truncated toward zero.
// Inline: the bullet layer calls it twice per bullet, thousands of times a frame.
inline void DrawCenteredBox(double x, double y, double hw, double hh, uint32_t color, bool fill) {
    Plat().DrawBox(static_cast<int>(x - hw), static_cast<int>(y - hh), static_cast<int>(x + hw),
                   static_cast<int>(y + hh), color, fill);
}

void DrawFormatText(int x, int y, uint32_t color, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

