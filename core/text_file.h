// The one reader of whole files.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Reads the regular file at path into text, at most max_bytes of it; too_large tells whether the
// file holds more than that. A FIFO, a device or a directory is refused, never waited on. False
// with errno set and why holding a short reason ("it is a pipe, not a regular file", "No such file
// or directory") when the file cannot be opened or read.
bool ReadFileText(const std::string& path, size_t max_bytes, std::string& text, bool& too_large,
                  std::string& why);

// fopen with the name as UTF-8 on every system (Windows' own fopen takes the ANSI code page).
// Give mode a 'b': bytes as they are, no line-end conversion on Windows.
FILE* OpenStream(const std::string& path, const char* mode);
