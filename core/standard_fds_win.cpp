// The standard streams on Windows: bytes as they are (binary mode, so a trace is the same text
// with the same line ends as on POSIX), the parent's console when the game has none of its own,
// and descriptors 0-2 held open as on POSIX.
#include "core/standard_fds.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <initializer_list>

namespace {
bool HasHandle(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}
}  // namespace

void HoldStandardDescriptors() {
    // Started from a command prompt without redirection, a program built for the window system
    // has no standard streams: it writes to the prompt's console, as a console program would.
    if (!HasHandle(STD_OUTPUT_HANDLE) && !HasHandle(STD_ERROR_HANDLE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    // Each of 0-2 that is closed is held on NUL, read-only: writing to it still fails.
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) >= 0) continue;
        const int spare = _open("NUL", _O_RDONLY | _O_BINARY | _O_NOINHERIT);
        if (spare < 0) return;
        if (spare != fd) {
            _dup2(spare, fd);
            _close(spare);
        }
    }
    for (FILE* stream : {stdin, stdout, stderr}) {
        if (_fileno(stream) >= 0) _setmode(_fileno(stream), _O_BINARY);
    }
}

int FreeDescriptors(int up_to) {
    int fds[256];
    int count = 0;
    while (count < up_to && count < 256 && (fds[count] = _open("NUL", _O_RDONLY | _O_NOINHERIT)) >= 0) ++count;
    for (int i = 0; i < count; ++i) _close(fds[i]);
    return count;
}
