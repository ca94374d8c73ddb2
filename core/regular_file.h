// Opening and checking files that must be ordinary files: a FIFO, a device or a directory in their
// place would hang the reader or feed it without end.
#pragma once

#include <cstddef>
#include <string>

// Opens path for reading (following links) without blocking on a FIFO, and checks that it is a
// regular file. Returns the descriptor, or -1 with errno set and why holding a short reason such
// as "it is a directory" or "No such file or directory".
int OpenRegularFile(const std::string& path, std::string& why);

// True when path names a regular file of at most max_bytes; otherwise false with why set.
bool IsSaneRegularFile(const std::string& path, size_t max_bytes, std::string& why);

// Opens path for reading as it is: a pipe or a device will do, a directory will not. Returns the
// descriptor, with size set to the file's length when it is a regular file and to -1 otherwise;
// -1 with errno set when it cannot be opened, and directory telling whether it is one.
int OpenForReading(const std::string& path, long long& size, bool& directory);

// True when something is at path (following links): a file, a folder or anything else.
bool PathExists(const std::string& path);
// True when the name path is in use, even by a link that leads nowhere.
bool PathTaken(const std::string& path);
// True when path is a folder (following links).
bool IsFolder(const std::string& path);
