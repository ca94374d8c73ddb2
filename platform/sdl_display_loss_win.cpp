// The end of the session on Windows: a log-off or shut-down asks the game's windows first
// (WM_QUERYENDSESSION), which is taken as a stop request; when the session then ends
// (WM_ENDSESSION), Windows ends the process as soon as the message is answered, so the game's
// ending is done there and then: records saved, replay written. Both messages are sent, not
// posted, so SDL's message hook never sees them: a hook on this thread's window procedures does.
#include "platform/sdl_display_loss.h"

#include <windows.h>

#include <csignal>

#include "core/stop_signal.h"

namespace {
void (*session_ends)(const char* why) = nullptr;
HHOOK hook = nullptr;

LRESULT CALLBACK OnWindowMessage(int code, WPARAM sent_by_this_thread, LPARAM message) {
    if (code == HC_ACTION) {
        const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(message);
        if (sent->message == WM_QUERYENDSESSION) {
            RequestStop(SIGTERM);
        } else if (sent->message == WM_ENDSESSION && sent->wParam != 0 && session_ends != nullptr) {
            session_ends("the session is ending");
        }
    }
    return CallNextHookEx(hook, code, sent_by_this_thread, message);
}
}  // namespace

void SetDisplayLostHandler(void (*on_lost)(const char* why)) { session_ends = on_lost; }

void WatchDisplayConnection() {
    if (hook == nullptr) hook = SetWindowsHookExW(WH_CALLWNDPROC, OnWindowMessage, nullptr, GetCurrentThreadId());
}
