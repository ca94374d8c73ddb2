// The text font through SDL_ttf: DejaVu Sans Mono rendered once into the glyph masks.
#pragma once

#include "platform/glyph_font.h"

// Where the font is looked for, in order (Debian, Arch, Fedora and a local install).
extern const char* const FONT_PATHS[];
