// Atomic whole-file replacement through mkstemp, fsync and rename; backups that never replace.
#include "core/atomic_file.h"

#include "core/dir_lock.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int MAX_LINKS = 40;
constexpr int MAX_BACKUPS = 1000;

bool WriteAll(int fd, const char* data, size_t size) {
    for (size_t done = 0; done < size;) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The owner keeps read and write whatever the umask says: the game must read back its own file
// (and the page's file system has no umask at all: it answers with an error code).
mode_t NewFileMode() {
    mode_t mask = umask(022);
    umask(mask);
    return (0666 & ~mask) | 0600;
}

// Copies the file at from into a file created at to, which must not exist yet.
bool CopyNoReplace(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat info;
    int out = fstat(in, &info) == 0
                  ? open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777)
                  : -1;
    bool ok = out >= 0;
    char buffer[65536];
    while (ok) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = WriteAll(out, buffer, static_cast<size_t>(n));
    }
    ok = ok && fsync(out) == 0;
    int saved = errno;
    close(in);
    if (out >= 0 && close(out) != 0) ok = false;
    if (!ok && out >= 0) unlink(to.c_str());
    errno = saved;
    return ok;
}
}  // namespace

std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    for (int i = 0; i < MAX_LINKS; ++i) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::vector<char> target(PATH_MAX + 1);
        ssize_t n = readlink(current.c_str(), target.data(), PATH_MAX);
        if (n <= 0) return current;
        std::string next(target.data(), static_cast<size_t>(n));
        current = next[0] == '/' ? next : DirectoryOf(current) + "/" + next;
    }
    return current;
}

bool WriteFileAtomically(const std::string& path, const std::string& text) {
    const std::string target = ResolveLinks(path);
    std::string pattern = target + ".XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat old;
    mode_t mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
    bool ok = WriteAll(fd, text.data(), text.size());
    ok = ok && fchmod(fd, mode) == 0;
    ok = ok && fsync(fd) == 0;
    int saved_errno = ok ? 0 : errno;
    ok = (close(fd) == 0) && ok;
    ok = ok && std::rename(temp.data(), target.c_str()) == 0;
    if (ok) {
        // The rename is only durable once the directory that holds it is on disk too.
        int dir = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
        return true;
    }
    if (saved_errno == 0) saved_errno = errno != 0 ? errno : EIO;
    unlink(temp.data());
    errno = saved_errno;
    return false;
}

bool KeepBackup(const std::string& path, const std::string& base, std::string& used) {
    struct stat original;
    if (stat(path.c_str(), &original) != 0) return false;
    for (int n = 0; n < MAX_BACKUPS; ++n) {
        used = n == 0 ? base : base + "." + std::to_string(n);
        struct stat existing;
        if (lstat(used.c_str(), &existing) == 0) {
            if (existing.st_dev == original.st_dev && existing.st_ino == original.st_ino) return true;
            continue;
        }
        if (errno != ENOENT) return false;
        // A hard link keeps the whole file at no cost, and fails rather than replace a name.
        if (link(path.c_str(), used.c_str()) == 0 || (errno != EEXIST && CopyNoReplace(path, used))) {
            int dir = open(DirectoryOf(used).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                fsync(dir);
                close(dir);
            }
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

std::string BackupName(const std::string& path, const std::string& base) {
    struct stat file;
    bool have_file = stat(path.c_str(), &file) == 0;
    for (int n = 0; n < MAX_BACKUPS; ++n) {
        std::string name = n == 0 ? base : base + "." + std::to_string(n);
        struct stat info;
        if (lstat(name.c_str(), &info) != 0) return name;
        if (have_file && info.st_dev == file.st_dev && info.st_ino == file.st_ino) return name;
    }
    return base;
}

bool RenameOver(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }
