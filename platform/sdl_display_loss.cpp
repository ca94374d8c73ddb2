// The end of the game when the connection to the X display dies.
#include "platform/sdl_display_loss.h"

#include <SDL.h>
#include <X11/Xlib.h>

namespace {
void (*display_lost)(const char* why) = nullptr;

int OnFatalIoError(Display*) {
    if (display_lost != nullptr) display_lost("the connection to the display was lost");
    return 0;  // Xlib exits when its handler returns
}
}  // namespace

void SetDisplayLostHandler(void (*on_lost)(const char* why)) { display_lost = on_lost; }

void WatchDisplayConnection() {
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) XSetIOErrorHandler(OnFatalIoError);
}
