// What every fuzz target shares: a failed invariant aborts with the reason, and error messages
// must be one printable line.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// Aborts (which libFuzzer records as a crash with its input) when cond does not hold.
#define FUZZ_CHECK(cond, ...)                                                      \
    do {                                                                           \
        if (!(cond)) {                                                             \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #cond); \
            std::fprintf(stderr, __VA_ARGS__);                                     \
            std::fputc('\n', stderr);                                              \
            std::abort();                                                          \
        }                                                                          \
    } while (0)

// A message a player sees: not empty, one line, no control characters.
inline bool IsOneLine(const std::string& message) {
    if (message.empty()) return false;
    for (char c : message) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    return true;
}
