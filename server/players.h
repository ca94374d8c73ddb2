// Players' tokens: 256 random bits as 64 hex digits; the server keeps only an argon2id hash.
#pragma once

#include <string>

constexpr size_t TOKEN_HEX_DIGITS = 64;
constexpr size_t MAX_PLAYER_NAME = 24;

// 1 to 24 of A-Z a-z 0-9 _ - .
bool IsPlayerName(const std::string& name);
bool IsToken(const std::string& token);
// The key a name is found and claimed by: its letters folded to lower case, so that a name is
// taken for every case of its letters.
std::string NameKey(const std::string& name);
// A new token, from the system's random source.
std::string NewToken();
// The hash kept for a token ("" when out of memory), and whether a token matches a kept hash.
std::string HashToken(const std::string& token);
bool TokenMatches(const std::string& token, const std::string& hash);
// Starts libsodium; false when it cannot.
bool InitCrypto();
