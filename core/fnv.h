// 64-bit FNV-1a: the checksum of the state digest and of snapshot text (not a secret, not crypto).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint64_t FNV_OFFSET = 0xcbf29ce484222325ull;
constexpr uint64_t FNV_PRIME = 0x100000001b3ull;

struct Fnv1a {
    uint64_t h = FNV_OFFSET;

    void Byte(uint8_t b) {
        h ^= b;
        h *= FNV_PRIME;
    }
    void Bytes(const char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) Byte(static_cast<uint8_t>(data[i]));
    }
};
