// Opening and checking files that must be ordinary files.
#include "core/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Turns a mode that is not a regular file into the short reason put in why; the Windows version
// gives the same four texts, so messages read alike on every system.
std::string NotRegular(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a directory";
    if (S_ISFIFO(mode)) return "it is a pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    return "it is not a regular file";
}
}  // namespace

int OpenRegularFile(const std::string& path, std::string& why) {
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for ever.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        // errno is saved before close, which may change it, and put back afterwards so callers see
        // the error from fstat.
        int error = errno;
        close(fd);
        why = std::strerror(error);
        errno = error;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        why = NotRegular(info.st_mode);
        // A directory gives EISDIR and every other kind EINVAL, so a caller can tell the common
        // case apart without reading why.
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    return fd;
}

// Checks by name without opening anything, so a FIFO is judged without being opened at all; stat
// follows links, as OpenRegularFile does.
bool IsSaneRegularFile(const std::string& path, size_t max_bytes, std::string& why) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        why = NotRegular(info.st_mode);
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > max_bytes) {
        // max_bytes >> 20 is the limit in whole MiB: 16777216 gives 16.
        why = "it is too large (over " + std::to_string(max_bytes >> 20) + " MiB)";
        return false;
    }
    return true;
}

int OpenForReading(const std::string& path, long long& size, bool& directory) {
    size = -1;
    directory = false;
    // No O_NONBLOCK here: a pipe is meant to be read, and opening a FIFO may wait for its writer.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info = {};
    // When fstat fails, info stays zeroed, which is neither a directory nor a regular file: the
    // descriptor is still returned, with size -1.
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        directory = true;
        errno = EISDIR;
        return -1;
    }
    if (S_ISREG(info.st_mode)) size = static_cast<long long>(info.st_size);
    return fd;
}

bool PathExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// lstat does not follow the last link, so a link that leads nowhere still counts as taken, where
// PathExists would say false.
bool PathTaken(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
