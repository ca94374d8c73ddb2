// The end of the game when the connection to the X display dies.
#include "platform/sdl_display_loss.h"

#include <X11/Xlib.h>

namespace {
void (*display_lost)() = nullptr;

int OnFatalIoError(Display*) {
    if (display_lost != nullptr) display_lost();
    return 0;  // Xlib exits when its handler returns
}
}  // namespace

void SetDisplayLostHandler(void (*on_lost)()) { display_lost = on_lost; }

void WatchDisplayConnection() { XSetIOErrorHandler(OnFatalIoError); }
