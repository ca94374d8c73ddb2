// Preloaded by the bench into the game and the start-up floor program: after the Nth frame that
// SDL_RenderPresent puts on screen, one byte on standard output tells the bench the moment, with no
// help from the program and no wait of its own counted.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

struct SDL_Renderer;

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void (*)(SDL_Renderer*);
    static const Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    static int left = [] {
        const char* count = std::getenv("VANDREL_PROBE_PRESENTS");
        return count != nullptr ? std::atoi(count) : 1;
    }();
    real(renderer);
    if (--left == 0) {
        const char mark = '!';
        if (write(STDOUT_FILENO, &mark, 1) != 1) std::abort();
    }
}
