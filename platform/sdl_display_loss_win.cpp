// The end of the session on Windows: a log-off or shut-down asks the window first
// (WM_QUERYENDSESSION), which is taken as a stop request; when the session ends while the game
// still runs (WM_ENDSESSION), Windows ends the process as soon as the message is answered, so
// the game's ending is done there and then: records saved, replay written.
#include "platform/sdl_display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <csignal>

#include "core/stop_signal.h"

namespace {
void (*session_ends)(const char* why) = nullptr;

void SDLCALL OnMessage(void*, void*, unsigned int message, Uint64 wparam, Sint64) {
    if (message == WM_QUERYENDSESSION) {
        RequestStop(SIGTERM);
    } else if (message == WM_ENDSESSION && wparam != 0 && session_ends != nullptr) {
        session_ends("the session is ending");
    }
}
}  // namespace

void SetDisplayLostHandler(void (*on_lost)(const char* why)) { session_ends = on_lost; }

void WatchDisplayConnection() { SDL_SetWindowsMessageHook(OnMessage, nullptr); }
