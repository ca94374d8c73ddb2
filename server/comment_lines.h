// Comment lines in a replay sent to the server: the game writes none, so a few leave room for a
// note, and a file padded with them (markup served back from the server's own origin, bytes kept
// for nothing) is refused by the verification.
#pragma once

#include <cstddef>
#include <string>

constexpr int MAX_COMMENT_LINES = 16;
constexpr size_t MAX_COMMENT_LINE = 160;  // bytes, the line's end not counted

// "" when the replay's comment lines (blank lines, and '#' lines that are none of the format's
// own) are within bounds; else why not, in one line.
std::string CommentLinesProblem(const std::string& text);
