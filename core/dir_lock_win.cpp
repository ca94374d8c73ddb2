// The directory lock on Windows: a byte-range lock (LockFileEx) on a lock file in the directory,
// since a folder itself cannot be locked there. The lock file stays: removing it would let a
// second copy lock a new file while the first still holds the old one.
#include "core/dir_lock.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "core/windows_text.h"

namespace {
constexpr DWORD RETRY_MS = 5;
// Hidden, in the folder the locked files are in; no program of the player's would open it.
const char* const LOCK_FILE = "vandrel.lock";
}  // namespace

DirectoryLock::DirectoryLock(const std::string& directory, int timeout_ms) {
    const std::wstring path = WideText(directory + "\\" + LOCK_FILE);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ErrnoFromWindows(GetLastError());
        return;
    }
    // The descriptor owns the handle: closing it, as on POSIX, lets go of the lock.
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd_ < 0) {
        CloseHandle(file);
        errno = EMFILE;
        return;
    }
    for (int waited = 0;; waited += RETRY_MS) {
        OVERLAPPED at = {};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            held_ = true;
            return;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            ErrnoFromWindows(error);
            return;
        }
        if (waited >= timeout_ms) {
            errno = EWOULDBLOCK;
            return;
        }
        Sleep(RETRY_MS);
    }
}

DirectoryLock::~DirectoryLock() {
    int saved = errno;
    if (fd_ >= 0) _close(fd_);  // closing the handle lets go of the lock
    errno = saved;
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const bool drive = path.size() >= 2 && path[1] == ':';
    if (slash == std::string::npos) return drive ? path.substr(0, 2) : ".";
    if (slash == 0) return path.substr(0, 1);
    if (drive && slash == 2) return path.substr(0, 3);  // C:\ is its own folder
    return path.substr(0, slash);
}
