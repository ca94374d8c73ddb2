// An advisory lock on a directory.
#include "core/dir_lock.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
constexpr int RETRY_MS = 5;
}

DirectoryLock::DirectoryLock(const std::string& directory, int timeout_ms) {
    // O_DIRECTORY makes a path that is not a directory fail here; O_CLOEXEC keeps programs started
    // with exec from inheriting the descriptor and with it the lock.
    fd_ = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    for (int waited = 0;; waited += RETRY_MS) {
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        // Any other error, or running out of time, returns with flock's errno still set and held_
        // false. With timeout_ms 12, tries come at 0, 5, 10 and 15 ms.
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= timeout_ms) return;
        struct timespec pause = {0, RETRY_MS * 1000000L};
        nanosleep(&pause, nullptr);
    }
}

DirectoryLock::~DirectoryLock() {
    // close may change errno, so it is put back for callers still reading it.
    int saved = errno;
    if (fd_ >= 0) close(fd_);  // closing lets go of the lock
    errno = saved;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}
