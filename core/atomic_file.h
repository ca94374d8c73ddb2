// Replacing a file whole: the old one stays intact until the new one is complete on disk. On
// Windows (atomic_file_win.cpp): FlushFileBuffers and MoveFileExW with write-through for fsync and
// rename, hard links or CREATE_NEW copies for backups, and a file marked read-only is not replaced.
#pragma once

#include <string>

// The file path leads to through any symbolic links (it need not exist yet); path itself when it
// is no link. A loop of links gives the last link reached.
std::string ResolveLinks(const std::string& path);

// Writes text to a fresh temporary file beside the file path leads to (so a link stays a link),
// gives it that file's permissions (a new file gets 0666 less the umask), flushes it to disk,
// renames it into place and syncs the directory. False with errno set when any step fails; then
// the file is untouched and no temporary file is left behind.
bool WriteFileAtomically(const std::string& path, const std::string& text);

// Keeps the file at path, whole, under the first of base, base.1, base.2 ... that is free, or
// finds it already kept there (the same file). Never replaces an existing file. used gets the
// name. False with errno set when it cannot be kept.
bool KeepBackup(const std::string& path, const std::string& base, std::string& used);

// The name KeepBackup would use now: the first of base, base.1, base.2 ... that is free or
// already is the file at path; base itself when all are taken.
std::string BackupName(const std::string& path, const std::string& base);

// Renames the file from to to, replacing a file already there, as rename(2) does. False with
// errno set when it cannot.
bool RenameOver(const std::string& from, const std::string& to);

// Removes the file at path. False with errno set when it cannot.
bool RemoveFile(const std::string& path);
