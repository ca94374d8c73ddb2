// The page's canvas: the back buffer shown letterboxed like the window, scaled with sharp pixels.
#pragma once

#include "platform/framebuffer.h"

void ShowOnPage(const Framebuffer& picture);
// The settings' scaling: the largest fit instead of whole multiples.
void SetPageFill(bool fill);
