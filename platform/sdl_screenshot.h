// Saving the 800 x 600 picture as a PNG file: through libpng (sdl_png.cpp), on Windows through
// its imaging component (sdl_png_win.cpp).
#pragma once

#include <string>

#include "platform/framebuffer.h"

// Writes the picture to folder/vandrel-YYYYMMDD-HHMMSS.png (a suffix -2, -3 ... when that name is
// taken), creating the folder when needed. Returns the path written, or "" after one line on
// stderr; never leaves a partial file under the final name.
std::string SaveScreenshot(const Framebuffer& picture, const std::string& folder);

// The PNG encoding alone, to a new file at path: false with errno set when the encoder fails or
// the file cannot be written; then no file is left at path.
bool WritePng(const Framebuffer& picture, const std::string& path);
