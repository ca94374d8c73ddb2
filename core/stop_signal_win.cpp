// Stop requests on Windows: the console's Ctrl+C and Ctrl+Break, its window being closed, the
// player logging off and the machine shutting down (SetConsoleCtrlHandler), each caught as a
// request so that the game ends as it does when its own window is closed: records saved, replay
// written. The numbers are the C library's signals, so the exit status is 128 + SIGINT (130)
// after a Ctrl+C, as on POSIX; the other three count as SIGTERM.
#include "core/stop_signal.h"

#include <windows.h>

#include <csignal>

namespace {
volatile LONG stop_signal = 0;

BOOL WINAPI OnControl(DWORD event) {
    LONG signo;
    switch (event) {
        case CTRL_C_EVENT:
            signo = SIGINT;
            break;
        case CTRL_BREAK_EVENT:
            signo = SIGBREAK;
            break;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            signo = SIGTERM;
            break;
        default:
            return FALSE;
    }
    const bool first = InterlockedCompareExchange(&stop_signal, signo, 0) == 0;
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        // A second one ends a program that hangs: the default handler exits at once.
        return first ? TRUE : FALSE;
    }
    // Windows ends the process as soon as this returns (or when its own time runs out, some
    // seconds later): the handler's thread waits while the main thread saves and exits, which
    // ends this thread with the process.
    Sleep(INFINITE);
    return TRUE;
}
}  // namespace

void CatchStopSignals() {
    // A window program starts with Ctrl+C ignored; the game takes it as a request, as on POSIX.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnControl, TRUE);
}

int StopSignal() { return static_cast<int>(stop_signal); }

void RequestStop(int signo) { InterlockedCompareExchange(&stop_signal, signo, 0); }
