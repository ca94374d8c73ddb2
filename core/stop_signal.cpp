// Stop signals caught as a request.
#include "core/stop_signal.h"

#include <csignal>
#include <initializer_list>

namespace {
volatile std::sig_atomic_t stop_signal = 0;

void OnStopSignal(int signo) {
    if (stop_signal == 0) stop_signal = signo;
}
}  // namespace

void CatchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // The first signal asks; the handler is then reset, so a second one ends a program that hangs.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signo, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

int StopSignal() { return stop_signal; }

void RequestStop(int signo) { OnStopSignal(signo); }
