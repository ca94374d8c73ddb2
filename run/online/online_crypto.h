// The online code's cryptography (random bytes, HMAC-SHA256) behind one small interface with a half
// per system: libsodium here (online_crypto.cpp), Windows' CNG in online_crypto_win.cpp. Results
// are lowercase hex digits.
#pragma once

#include <cstddef>
#include <string>

// Bytes of an HMAC-SHA256.
constexpr size_t SHA256_BYTES = 32;

// `bytes` bytes from the system's random source as 2 * bytes hex digits; false when it cannot be read.
bool RandomHex(size_t bytes, std::string& hex);
// HMAC-SHA256 of message under key (any length), as 64 hex digits.
std::string HmacSha256Hex(const std::string& key, const std::string& message);
