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
