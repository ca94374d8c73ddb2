// The text font: DejaVu Sans Mono rendered once into per-character alpha masks, blitted by DrawText.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"

// Where the font is looked for, in order (Debian, Arch, Fedora and a local install).
extern const char* const FONT_PATHS[];

class GlyphFont {
public:
    // Renders printable ASCII from the first font file found in paths (a null-terminated list).
    // False, after one line on stderr, when none opens; Draw then draws nothing.
    bool Load(const char* const* paths = FONT_PATHS);
    void Unload();
    // Height of a line in pixels, 0 without a font.
    int LineHeight() const { return line_height_; }
    // Horizontal step from one character to the next.
    int Advance() const { return advance_; }

    // The text's top left corner at (x, y); characters outside printable ASCII are left blank.
    void Draw(Framebuffer& target, int x, int y, uint32_t color, const char* text) const;

private:
    static constexpr char kFirstChar = ' ';
    static constexpr char kLastChar = '~';

    struct Glyph {
        int offset_x = 0;  // from the pen position to the mask's left column
        int width = 0;
        int height = 0;
        std::vector<uint8_t> mask;
    };

    bool loaded_ = false;
    int line_height_ = 0;
    int advance_ = 0;
    std::array<Glyph, kLastChar - kFirstChar + 1> glyphs_;
};
