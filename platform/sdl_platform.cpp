// The factory of the SDL2 backend.
#include "platform/sdl_platform.h"

#include "platform/sdl_backend.h"

std::unique_ptr<Platform> CreateSdlPlatform() { return std::make_unique<SdlBackend>(); }
