// Text drawing through the glyph masks, whoever made them.
#include "platform/glyph_font.h"

#include <utility>

void GlyphFont::Adopt(int line_height, int advance, std::array<Glyph, kGlyphCount> glyphs) {
    line_height_ = line_height;
    advance_ = advance;
    glyphs_ = std::move(glyphs);
    loaded_ = true;
}

void GlyphFont::Unload() {
    loaded_ = false;
    line_height_ = 0;
    advance_ = 0;
    glyphs_ = {};
}

void GlyphFont::Draw(Framebuffer& target, int x, int y, uint32_t color, const char* text) const {
    if (!loaded_ || text == nullptr) {
        return;
    }
    for (const char* p = text; *p != '\0'; ++p, x += advance_) {
        if (*p < kFirstChar || *p > kLastChar) {
            continue;
        }
        const Glyph& glyph = glyphs_[*p - kFirstChar];
        if (!glyph.mask.empty()) {
            target.BlendMask(x + glyph.offset_x, y, glyph.mask.data(), glyph.width, glyph.height, color);
        }
    }
}
