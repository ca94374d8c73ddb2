// The one reader of whole files.
#pragma once

#include <cstddef>
#include <string>

// Reads the file at path into text, at most max_bytes of it; too_large tells whether the file
// holds more than that. False with errno set when the file cannot be opened or read.
bool ReadFileText(const std::string& path, size_t max_bytes, std::string& text, bool& too_large);

// As ReadFileText, but a file over max_bytes is an error too; error is one line naming the path.
bool ReadWholeFile(const std::string& path, size_t max_bytes, std::string& text, std::string& error);
