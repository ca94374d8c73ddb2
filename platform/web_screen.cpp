// Conversion of the back buffer to the canvas's byte order and its placement on the page.
#include "platform/web_screen.h"

#include <vector>

#include "platform/sdl_letterbox.h"
#include "platform/web_js.h"

namespace {
bool page_fill = false;
}  // namespace

void SetPageFill(bool fill) { page_fill = fill; }

void ShowOnPage(const Framebuffer& picture) {
    // 0xAARRGGBB words are B, G, R, A in memory; a canvas takes R, G, B, A.
    static std::vector<uint32_t> rgba(Framebuffer::kWidth * Framebuffer::kHeight);
    const uint32_t* src = picture.Pixels();
    for (size_t i = 0; i < rgba.size(); ++i) {
        const uint32_t p = src[i];
        rgba[i] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
    int32_t width = 0;
    int32_t height = 0;
    web_page_size(&width, &height);
    const LetterboxRect box = ComputeLetterbox(width, height, page_fill);
    web_present(reinterpret_cast<const uint8_t*>(rgba.data()), box.x, box.y, box.width, box.height);
}
