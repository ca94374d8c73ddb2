// The text font as per-character alpha masks, and the drawing of text through them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"

class GlyphFont {
public:
    static constexpr char kFirstChar = ' ';
    static constexpr char kLastChar = '~';
    static constexpr int kGlyphCount = kLastChar - kFirstChar + 1;

    struct Glyph {
        int offset_x = 0;  // from the pen position to the mask's left column
        int width = 0;
        int height = 0;
        std::vector<uint8_t> mask;
    };

    // Renders printable ASCII from the first font file found in paths (a null-terminated list).
    // False, after one line on stderr, when none opens; Draw then draws nothing. Needs SDL_ttf:
    // defined in sdl_font.cpp.
    bool Load(const char* const* paths);
    // Takes masks made elsewhere: the page's build bakes the window's masks into its program.
    void Adopt(int line_height, int advance, std::array<Glyph, kGlyphCount> glyphs);
    void Unload();
    // Height of a line in pixels, 0 without a font.
    int LineHeight() const { return line_height_; }
    // Horizontal step from one character to the next.
    int Advance() const { return advance_; }
    const Glyph& GlyphOf(char c) const { return glyphs_[c - kFirstChar]; }

    // The text's top left corner at (x, y); characters outside printable ASCII are left blank.
    void Draw(Framebuffer& target, int x, int y, uint32_t color, const char* text) const;

private:
    bool loaded_ = false;
    int line_height_ = 0;
    int advance_ = 0;
    std::array<Glyph, kGlyphCount> glyphs_;
};
