// The text's glyph masks, baked into the program when it is built (tools/bake_font.cpp): the
// window and the page draw the same pixels without a font file or a font library at run time.
#pragma once

#include "platform/glyph_font.h"

void LoadBakedFont(GlyphFont& font);
