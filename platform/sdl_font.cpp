// Loading of the glyph cache through SDL_ttf: the TrueType font stays open until every mask is made.
#include "platform/sdl_font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// 13 points at 72 dpi gives DejaVu Sans Mono a 16-pixel line and 8-pixel characters.
constexpr int kPointSize = 13;

// Renders one glyph at a time from an open font; rendering all 95 at start-up took 7 to 9 ms
// before the first picture, of which the menu needs about a third.
class TtfGlyphSource final : public GlyphFont::Source {
public:
    explicit TtfGlyphSource(TTF_Font* font) : font_(font) {}
    ~TtfGlyphSource() override {
        TTF_CloseFont(font_);
        TTF_Quit();
    }

    GlyphFont::Glyph Render(char c) override {
        GlyphFont::Glyph glyph;
        int min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
        TTF_GlyphMetrics(font_, static_cast<Uint16>(c), &min_x, &max_x, &min_y, &max_y, &advance);
        const SDL_Color white = {255, 255, 255, 255};
        SDL_Surface* surface = TTF_RenderGlyph_Blended(font_, static_cast<Uint16>(c), white);
        if (surface == nullptr) {
            return glyph;
        }
        if (surface->format->BytesPerPixel != 4) {
            SDL_FreeSurface(surface);
            return glyph;
        }
        // SDL_ttf starts the rendered box at the glyph's left bearing when that is negative.
        glyph.offset_x = std::min(min_x, 0);
        glyph.width = surface->w;
        glyph.height = surface->h;
        glyph.mask.assign(static_cast<size_t>(surface->w) * surface->h, 0);
        SDL_LockSurface(surface);
        const SDL_PixelFormat* format = surface->format;
        for (int row = 0; row < surface->h; ++row) {
            const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                              row * surface->pitch);
            for (int col = 0; col < surface->w; ++col) {
                Uint8 r, g, b, a;
                SDL_GetRGBA(src[col], format, &r, &g, &b, &a);
                glyph.mask[row * surface->w + col] = a;
            }
        }
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
        return glyph;
    }

private:
    TTF_Font* font_;
};

// The step from one character to the next: the widest advance of printable ASCII. A fixed-width
// face gives every glyph the same one, so one glyph's metrics spare loading all 95 outlines.
int WidestAdvance(TTF_Font* font) {
    int widest = 0;
    for (char c = GlyphFont::kFirstChar; c <= GlyphFont::kLastChar; ++c) {
        int min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
        if (TTF_GlyphMetrics(font, static_cast<Uint16>(c), &min_x, &max_x, &min_y, &max_y, &advance) == 0) {
            widest = std::max(widest, advance);
            if (TTF_FontFaceIsFixedWidth(font)) {
                break;
            }
        }
    }
    return widest;
}

}  // namespace

const char* const FONT_PATHS[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/TTF/DejaVuSansMono.ttf",
    "/usr/share/fonts/dejavu-sans-mono-fonts/DejaVuSansMono.ttf",
    "/usr/share/fonts/dejavu/DejaVuSansMono.ttf",
    "/usr/local/share/fonts/DejaVuSansMono.ttf",
    nullptr,
};

bool GlyphFont::Load(const char* const* paths) {
    Unload();
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "vandrel: no text: cannot start the font renderer: %s\n", TTF_GetError());
        return false;
    }
    TTF_Font* font = nullptr;
    for (const char* const* path = paths; *path != nullptr && font == nullptr; ++path) {
        font = TTF_OpenFont(*path, kPointSize);
    }
    if (font == nullptr) {
        std::fprintf(stderr, "vandrel: no text: DejaVu Sans Mono not found (install fonts-dejavu-core)\n");
        TTF_Quit();
        return false;
    }
    const int line_height = TTF_FontHeight(font);
    const int advance = WidestAdvance(font);
    Adopt(line_height, advance, std::make_unique<TtfGlyphSource>(font));
    return true;
}
