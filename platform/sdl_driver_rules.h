// Pure rules about what SDL picked: a video driver that shows nothing, a GL that runs on the CPU.
#pragma once

// False for the drivers that open no visible window ("offscreen", "dummy"), which SDL falls
// back to silently when there is no display; true whenever the user named the driver.
bool IsVisibleVideoDriver(const char* driver_name, bool chosen_by_user);

// True when the GL_RENDERER string names a CPU rasterizer (llvmpipe, softpipe and the like).
bool IsSoftwareGlRenderer(const char* gl_renderer);
