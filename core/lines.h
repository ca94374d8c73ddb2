// Text read line by line in bounded memory: a line never longer than a cap, a file never longer
// than another, whatever the input holds.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Receives one line without its line end; returns false with error set to stop.
using LineHandler = std::function<bool(const std::string& line, std::string& error)>;

// Passes each line of text to handler. False with a one-line error at the first line longer than
// max_line bytes ("line N is longer than M bytes") or when handler returns false.
bool ForEachLineOfText(const std::string& text, size_t max_line, const LineHandler& handler, std::string& error);

// The same for the file at path, read in pieces (a pipe will do; a directory will not), and also
// false when the file holds more than max_bytes or cannot be read. Errors name the file.
bool ForEachLineOfFile(const std::string& path, size_t max_bytes, size_t max_line, const LineHandler& handler,
                       std::string& error);
