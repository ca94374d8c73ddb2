// The text font as per-character alpha masks, each rendered on first use, and the drawing of text through them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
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

    // Makes a glyph's mask the first time the glyph is drawn. A mask is coverage only, so one
    // rendering serves text of every colour and the cache never holds more than kGlyphCount masks.
    class Source {
    public:
        virtual ~Source() = default;
        virtual Glyph Render(char c) = 0;
    };

    // Opens the first font file found in paths (a null-terminated list) and takes its metrics;
    // glyphs are rendered as they are first drawn. False, after one line on stderr, when none
    // opens; Draw then draws nothing. Needs SDL_ttf: defined in sdl_font.cpp.
    bool Load(const char* const* paths);
    // Takes masks made elsewhere: the build bakes them into the program (platform/baked_font.h).
    void Adopt(int line_height, int advance, std::array<Glyph, kGlyphCount> glyphs);
    // Takes a source that renders each glyph when it is first drawn.
    void Adopt(int line_height, int advance, std::unique_ptr<Source> source);
    void Unload();
    // Height of a line in pixels, 0 without a font.
    int LineHeight() const { return line_height_; }
    // Horizontal step from one character to the next.
    int Advance() const { return advance_; }
    // The character's mask, rendered now if it has not been drawn before.
    const Glyph& GlyphOf(char c) const;

    // The text's top left corner at (x, y); characters outside printable ASCII are left blank.
    void Draw(Framebuffer& target, int x, int y, uint32_t color, const char* text) const;

private:
    bool loaded_ = false;
    int line_height_ = 0;
    int advance_ = 0;
    // The cache: filled on first use by Draw and GlyphOf, which are const to their callers.
    mutable std::array<Glyph, kGlyphCount> glyphs_;
    mutable std::array<bool, kGlyphCount> rendered_{};
    std::unique_ptr<Source> source_;  // null once every glyph is rendered
};
