// Recognises SDL's invisible video drivers and the common software GL implementations.
#include "platform/sdl_driver_rules.h"

#include <cstring>
#include <strings.h>

bool IsVisibleVideoDriver(const char* driver_name, bool chosen_by_user) {
    if (chosen_by_user) {
        return true;
    }
    if (driver_name == nullptr) {
        return false;
    }
    return strcasecmp(driver_name, "offscreen") != 0 && strcasecmp(driver_name, "dummy") != 0;
}

bool IsSoftwareGlRenderer(const char* gl_renderer) {
    if (gl_renderer == nullptr) {
        return false;
    }
    // Mesa's llvmpipe / softpipe / swrast, OpenSWR, and Windows' "GDI Generic".
    static const char* const kSoftwareNames[] = {"llvmpipe", "softpipe", "Software Rasterizer", "SWR",
                                                 "GDI Generic"};
    for (const char* name : kSoftwareNames) {
        if (std::strstr(gl_renderer, name) != nullptr) {
            return true;
        }
    }
    return false;
}
