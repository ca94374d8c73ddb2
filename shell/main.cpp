// Entry point: the game in its window, or the headless runner when asked.
#include "run/runner.h"

#ifdef VANDREL_WITH_SDL
#include "platform/sdl_platform.h"
#endif

int main(int argc, char** argv) {
#ifdef VANDREL_WITH_SDL
    WindowFactory window = [] { return CreateSdlPlatform(); };
#else
    WindowFactory window;
#endif
    return RunVandrel(argc, argv, window);
}
