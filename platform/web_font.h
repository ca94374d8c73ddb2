// The window's glyph masks, baked into the page's program when it is built (tools/web/bake_font.cpp).
#pragma once

#include "platform/glyph_font.h"

void LoadBakedFont(GlyphFont& font);
