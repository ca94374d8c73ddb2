// The player's token for the score server: 256 random bits, made on first use, kept mode 0600.
#pragma once

#include <string>

// "online_token" in the settings folder.
extern const char* const TOKEN_FILE;
constexpr size_t TOKEN_BYTES = 32;

// The token kept at path as 64 hex digits, made there (mode 0600) when there is no file yet.
// False with a one-line reason when the file cannot be read or made, or holds something else
// (which is then left as it is).
bool LoadOrMakeToken(const std::string& path, std::string& token, std::string& error);
