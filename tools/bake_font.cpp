// Build tool: renders the text's glyph masks through SDL_ttf and writes them as a C++ source
// defining LoadBakedFont (platform/baked_font.h), which the window and the page are built with.
// Usage: bake_font OUTPUT.cpp
#include <cstdio>

#include "platform/sdl_font.h"

// Exits with 2 on a wrong argument count, 1 when the font fails to load or the output cannot be
// opened or closed, and 0 once the source is written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bake_font OUTPUT.cpp\n");
        return 2;
    }
    GlyphFont font;
    if (!font.Load(FONT_PATHS)) {
        return 1;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Generated at build time by tools/bake_font.cpp from DejaVu Sans Mono; not edited.\n");
    std::fprintf(out, "#include \"platform/baked_font.h\"\n\n#include <utility>\n\nnamespace {\n");
    std::fprintf(out, "struct BakedGlyph {\n    int offset_x, width, height, start;\n};\n");
    std::fprintf(out, "const BakedGlyph kGlyphs[GlyphFont::kGlyphCount] = {\n");
    // Running offset into kMasks. Each glyph's row records where its mask begins, and then the
    // offset grows by that mask's size. If the first mask holds 60 bytes, the first row gets start
    // 0 and the second gets 60.
    int start = 0;
    for (char c = GlyphFont::kFirstChar; c <= GlyphFont::kLastChar; ++c) {
        const GlyphFont::Glyph& glyph = font.GlyphOf(c);
        std::fprintf(out, "    {%d, %d, %d, %d},\n", glyph.offset_x, glyph.width, glyph.height, start);
        start += static_cast<int>(glyph.mask.size());
    }
    // A C++ array cannot have zero length, so the size is at least 1 even if every mask is empty.
    std::fprintf(out, "};\nconst unsigned char kMasks[%d] = {", start > 0 ? start : 1);
    int column = 0;
    for (char c = GlyphFont::kFirstChar; c <= GlyphFont::kLastChar; ++c) {
        for (unsigned char value : font.GlyphOf(c).mask) {
            // Puts a line break and indent before value 0, 24, 48 and so on, so each generated
            // line holds 24 values.
            std::fprintf(out, "%s%u,", column++ % 24 == 0 ? "\n    " : "", value);
        }
    }
    std::fprintf(out, "\n};\n}  // namespace\n\n");
    // The generated loader takes width*height bytes for each glyph from its start offset. So the
    // offsets written above only line up if each mask's size equals its width times its height.
    // Line height and advance are baked in as literals.
    std::fprintf(out,
                 "void LoadBakedFont(GlyphFont& font) {\n"
                 "    std::array<GlyphFont::Glyph, GlyphFont::kGlyphCount> glyphs;\n"
                 "    for (int i = 0; i < GlyphFont::kGlyphCount; ++i) {\n"
                 "        const BakedGlyph& baked = kGlyphs[i];\n"
                 "        glyphs[i].offset_x = baked.offset_x;\n"
                 "        glyphs[i].width = baked.width;\n"
                 "        glyphs[i].height = baked.height;\n"
                 "        const int size = baked.width * baked.height;\n"
                 "        glyphs[i].mask.assign(kMasks + baked.start, kMasks + baked.start + size);\n"
                 "    }\n"
                 "    font.Adopt(%d, %d, std::move(glyphs));\n"
                 "}\n",
                 font.LineHeight(), font.Advance());
    // A failed close can mean buffered output never reached the file, so it gives exit status 1 as
    // well.
    const bool ok = std::fclose(out) == 0;
    return ok ? 0 : 1;
}
