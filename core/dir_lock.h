// An advisory lock on a directory, held while a file in it is read, merged and replaced: flock on
// the directory itself; on Windows, LockFileEx on the lock file vandrel.lock in it (dir_lock_win.cpp).
#pragma once

#include <string>

class DirectoryLock {
public:
    // Locks the directory, waiting at most timeout_ms for another holder to let go.
    DirectoryLock(const std::string& directory, int timeout_ms);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // False when the lock could not be had in time; errno then says why (EWOULDBLOCK when busy).
    bool held() const { return held_; }
    // The directory's descriptor, for syncing it after a rename; -1 when it could not be opened.
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// The directory part of path: "." for a bare name (on Windows, \ separates too and C:\ is its own).
std::string DirectoryOf(const std::string& path);
