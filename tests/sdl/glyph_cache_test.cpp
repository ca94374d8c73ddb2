// The glyph cache: each mask rendered once, on first use, for every colour, and text drawn through
// it pixel for pixel as SDL_ttf renders the same characters at every call.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "platform/sdl_font.h"

namespace {

// Glyphs of one pixel per character code, counting what it is asked for.
class CountingSource final : public GlyphFont::Source {
public:
    explicit CountingSource(std::map<char, int>& renders) : renders_(renders) {}
    GlyphFont::Glyph Render(char c) override {
        ++renders_[c];
        GlyphFont::Glyph glyph;
        glyph.width = 1;
        glyph.height = 1;
        glyph.mask = {static_cast<uint8_t>(c)};
        return glyph;
    }

private:
    std::map<char, int>& renders_;
};

TEST(GlyphCache, EachGlyphIsRenderedOnceOnFirstUseWhateverItsColour) {
    std::map<char, int> renders;
    GlyphFont font;
    font.Adopt(16, 8, std::make_unique<CountingSource>(renders));
    EXPECT_TRUE(renders.empty()) << "nothing is rendered before it is drawn";

    Framebuffer fb;
    font.Draw(fb, 0, 0, 0xFFFF00, "HELL");
    font.Draw(fb, 0, 20, 0xFFFFFF, "HELL");
    font.Draw(fb, 0, 40, 0xFFFFFF, "FPS 59.9");
    EXPECT_EQ(renders, (std::map<char, int>{{' ', 1}, {'.', 1}, {'5', 1}, {'9', 1}, {'E', 1}, {'F', 1},
                                           {'H', 1}, {'L', 1}, {'P', 1}, {'S', 1}}));
    // One mask serves both colours: its coverage (the character code here) scales each.
    EXPECT_EQ(fb.ColorAt(0, 0), 0x484800u);
    EXPECT_EQ(fb.ColorAt(0, 20), 0x484848u);

    font.Draw(fb, 0, 60, 0xFFFFFF, "~ QUANTITY {}");
    EXPECT_EQ(font.GlyphOf('~').mask, std::vector<uint8_t>{'~'});
    for (const auto& [c, count] : renders) EXPECT_EQ(count, 1) << "rendered twice: " << c;

    // A font loaded again starts an empty cache from its new source.
    std::map<char, int> again;
    font.Adopt(16, 8, std::make_unique<CountingSource>(again));
    font.Draw(fb, 0, 80, 0xFFFFFF, "HH");
    EXPECT_EQ(again, (std::map<char, int>{{'H', 1}}));
    font.Unload();
    font.Draw(fb, 0, 100, 0xFFFFFF, "Z");
    EXPECT_EQ(again.count('Z'), 0u);
    EXPECT_EQ(fb.ColorAt(0, 100), 0u);
}

// The reference without a cache: each character rendered by SDL_ttf in its own colour at every
// call, its coverage blended in, the pen moved by that glyph's own advance.
class UncachedText {
public:
    UncachedText() {
        TTF_Init();
        for (const char* const* path = FONT_PATHS; *path != nullptr && font_ == nullptr; ++path) {
            font_ = TTF_OpenFont(*path, 13);
        }
    }
    ~UncachedText() {
        if (font_ != nullptr) TTF_CloseFont(font_);
        TTF_Quit();
    }
    bool Open() const { return font_ != nullptr; }

    void Draw(Framebuffer& fb, int x, int y, uint32_t color, const char* text) const {
        const SDL_Color ink = {static_cast<Uint8>(color >> 16), static_cast<Uint8>(color >> 8),
                               static_cast<Uint8>(color), 255};
        for (const char* p = text; *p != '\0'; ++p) {
            int min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
            ASSERT_EQ(TTF_GlyphMetrics(font_, static_cast<Uint16>(*p), &min_x, &max_x, &min_y, &max_y, &advance), 0);
            SDL_Surface* surface = TTF_RenderGlyph_Blended(font_, static_cast<Uint16>(*p), ink);
            ASSERT_NE(surface, nullptr);
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(surface);
            ASSERT_NE(argb, nullptr);
            std::vector<uint8_t> coverage(static_cast<size_t>(argb->w) * argb->h);
            for (int row = 0; row < argb->h; ++row) {
                const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                                  row * argb->pitch);
                for (int col = 0; col < argb->w; ++col) coverage[row * argb->w + col] = src[col] >> 24;
            }
            fb.BlendMask(x + std::min(min_x, 0), y, coverage.data(), argb->w, argb->h, color);
            x += advance;
            SDL_FreeSurface(argb);
        }
    }

private:
    TTF_Font* font_ = nullptr;
};

// What a menu frame and a playing frame write, with characters first met in one colour and met
// again in another, over a ground that is not black so that the blending counts.
struct Line {
    int x, y;
    uint32_t color;
    const char* text;
};
constexpr Line kFrameText[] = {
    {600, 580, 0xFFFFFF, "Now Loading..."},
    {420, 100, 0xFFFF00, "WELCOME"},
    {420, 130, 0xFFFFFF, "PRACTICE"},
    {420, 160, 0xFFFFFF, "FASTnSLOW"},
    {420, 190, 0xFFFFFF, "IMPOSSIBLE"},
    {420, 480, 0xFFFFFF, "HIGH SCORE 1234567"},
    {420, 530, 0xA0A0A0, "F1 SETTINGS"},
    {700, 580, 0xFFFFFF, "FPS 59.9"},
    {420, 140, 0xFFFF00, "SCORE :   120450"},
    {200, 200, 0xFF8000, "GAME OVER"},
    {-3, 592, 0x00FFFF, "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"},
};

TEST(GlyphCache, TextThroughTheCacheMatchesSdlTtfRenderingEveryCall) {
    UncachedText uncached;
    GlyphFont cached;
    if (!uncached.Open() || !cached.Load(FONT_PATHS)) {
        GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    }
    Framebuffer expected, actual;
    for (Framebuffer* fb : {&expected, &actual}) fb->DrawBox(0, 0, 800, 600, 0x203040, true);
    // Twice over, the second time with every glyph already cached.
    for (int round = 0; round < 2; ++round) {
        for (const Line& line : kFrameText) {
            uncached.Draw(expected, line.x + round * 3, line.y, line.color, line.text);
            cached.Draw(actual, line.x + round * 3, line.y, line.color, line.text);
        }
    }
    int inked = 0;
    for (int y = 0; y < Framebuffer::kHeight; ++y) {
        for (int x = 0; x < Framebuffer::kWidth; ++x) {
            ASSERT_EQ(actual.ColorAt(x, y), expected.ColorAt(x, y)) << "at " << x << "," << y;
            inked += actual.ColorAt(x, y) != 0x203040;
        }
    }
    EXPECT_GT(inked, 2000);
}

}  // namespace
