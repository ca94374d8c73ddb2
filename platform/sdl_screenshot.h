// Saving the 800 x 600 picture as a PNG file, through libpng.
#pragma once

#include <string>

#include "platform/framebuffer.h"

// Writes the picture to folder/vandrel-YYYYMMDD-HHMMSS.png (a suffix -2, -3 ... when that name is
// taken), creating the folder when needed. Returns the path written, or "" after one line on
// stderr; never leaves a partial file under the final name.
std::string SaveScreenshot(const Framebuffer& picture, const std::string& folder);

// The PNG encoding alone: false when libpng fails or the file cannot be written.
bool WritePng(const Framebuffer& picture, const std::string& path);
