// The one backend the game draws, reads keys and plays sound through.
#include "platform/platform.h"

#include <cassert>

namespace {
Platform* current_platform = nullptr;
}

Platform& Plat() {
    assert(current_platform != nullptr);
    return *current_platform;
}

void SetPlatform(Platform* platform) { current_platform = platform; }
