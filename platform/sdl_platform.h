// Entry to the SDL2 backend: the windowed game's platform.
#pragma once

#include <memory>

#include "platform/platform.h"

std::unique_ptr<Platform> CreateSdlPlatform();
