// Text drawing through the glyph masks, whoever made them, and the cache that keeps them.
#include "platform/glyph_font.h"

#include <utility>

// Unload runs first, so any earlier source and cached masks are dropped. Every glyph is then
// marked rendered, so GlyphOf only ever returns these masks and never asks a source.
void GlyphFont::Adopt(int line_height, int advance, std::array<Glyph, kGlyphCount> glyphs) {
    Unload();
    line_height_ = line_height;
    advance_ = advance;
    glyphs_ = std::move(glyphs);
    rendered_.fill(true);
    loaded_ = true;
}

// A null source leaves the font unloaded, and Draw then draws nothing. Otherwise every glyph
// starts unrendered and is made by the source on first use.
void GlyphFont::Adopt(int line_height, int advance, std::unique_ptr<Source> source) {
    Unload();
    line_height_ = line_height;
    advance_ = advance;
    source_ = std::move(source);
    loaded_ = source_ != nullptr;
}

void GlyphFont::Unload() {
    loaded_ = false;
    line_height_ = 0;
    advance_ = 0;
    glyphs_ = {};
    rendered_.fill(false);
    source_.reset();
}

const GlyphFont::Glyph& GlyphFont::GlyphOf(char c) const {
    // The character must lie in kFirstChar ... kLastChar: there is no range check here, and Draw
    // filters before it calls.
    const int index = c - kFirstChar;
    // Without a source, an unrendered slot returns the empty glyph that Unload left, and Draw
    // skips it.
    if (!rendered_[index] && source_ != nullptr) {
        glyphs_[index] = source_->Render(c);
        rendered_[index] = true;
    }
    return glyphs_[index];
}

void GlyphFont::Draw(Framebuffer& target, int x, int y, uint32_t color, const char* text) const {
    if (!loaded_ || text == nullptr) {
        return;
    }
    // The pen moves on for skipped characters too, so they take up a blank column. With advance 8,
    // "A\tB" puts B at x + 16.
    for (const char* p = text; *p != '\0'; ++p, x += advance_) {
        if (*p < kFirstChar || *p > kLastChar) {
            continue;
        }
        const Glyph& glyph = GlyphOf(*p);
        // An empty mask, for example a space, needs no blit.
        if (!glyph.mask.empty()) {
            target.BlendMask(x + glyph.offset_x, y, glyph.mask.data(), glyph.width, glyph.height, color);
        }
    }
}
