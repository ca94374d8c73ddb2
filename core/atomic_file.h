// Replacing a file whole: the old one stays intact until the new one is complete on disk.
#pragma once

#include <string>

// Writes text to a fresh temporary file beside path (never following a planted link), flushes
// it to disk and renames it over path. False with errno set when any step fails; then path is
// untouched and no temporary file is left behind.
bool WriteFileAtomically(const std::string& path, const std::string& text);
