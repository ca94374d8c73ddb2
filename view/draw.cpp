// Drawing helpers over the platform: formatted text.
#include "view/draw.h"

#include <cstdarg>
#include <cstdio>

#include "platform/platform.h"

// Returns at once when nothing is drawn. vsnprintf cuts text past 127 characters and always ends
// the buffer with a terminator.
void DrawFormatText(int x, int y, uint32_t color, const char* format, ...) {
    if (!Drawing()) return;
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Plat().DrawText(x, y, color, text);
}
