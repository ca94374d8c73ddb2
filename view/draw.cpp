// Drawing helpers over the platform.
#include "view/draw.h"

#include <cstdarg>
#include <cstdio>

#include "platform/platform.h"

void DrawCenteredBox(double x, double y, double hw, double hh, uint32_t color, bool fill) {
    Plat().DrawBox(static_cast<int>(x - hw), static_cast<int>(y - hh), static_cast<int>(x + hw),
                   static_cast<int>(y + hh), color, fill);
}

void DrawFormatText(int x, int y, uint32_t color, const char* format, ...) {
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Plat().DrawText(x, y, color, text);
}
