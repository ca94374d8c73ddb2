// Signals that ask the program to stop (INT, TERM, HUP, QUIT) caught as a request, so that it can
// end as it does when the window is closed: records saved, replay written. On Windows the
// console's control events (Ctrl+C, Ctrl+Break, close, log-off, shut-down; stop_signal_win.cpp).
#pragma once

// Installs the handlers, and ignores SIGXFSZ so that a file-size limit makes a write fail (and be
// reported) instead of killing the program. A second stop signal ends the program at once.
void CatchStopSignals();

// 0 until a stop signal arrives, then its number.
int StopSignal();

// Asks the program to stop as a stop signal signo would (on Windows, the window's log-off message).
void RequestStop(int signo);
