// SDL's memory functions: small and large blocks keep the malloc contract, and a block that
// crosses the large-block line in either direction keeps its bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/sdl_memory.h"

namespace {
// The size lists below try sizes just under, at and well above this value.
constexpr size_t MB = size_t(1) << 20;

// Writes byte i as seed + 7i modulo 256. With seed 3 this gives 3, 10, 17 and so on. Because 7 is
// odd the pattern repeats only every 256 bytes, so a shifted or partly copied block fails Holds.
void Fill(void* block, size_t size, uint8_t seed) {
    auto* bytes = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
}

bool Holds(const void* block, size_t size, uint8_t seed) {
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != static_cast<uint8_t>(seed + i * 7)) return false;
    }
    return true;
}
}  // namespace

TEST(SdlMemory, EverySizeIsWritableAlignedAndFreed) {
    // The sizes include 0, which must still return a non-null block, and 800 × 600 × 4 = 1,920,000
    // bytes.
    for (size_t size : {size_t(0), size_t(1), size_t(100), MB - 1, MB, size_t(800 * 600 * 4), 5 * MB}) {
        void* block = sdl_memory::Malloc(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
        Fill(block, size, 3);
        EXPECT_TRUE(Holds(block, size, 3)) << size;
        sdl_memory::Free(block);
    }
    // Freeing nullptr must do nothing.
    sdl_memory::Free(nullptr);
}

TEST(SdlMemory, CallocIsZeroEvenWhereTheMemoryWasUsedBefore) {
    for (size_t count : {size_t(10), size_t(3 * MB)}) {
        // A block used and freed first, so the zeros cannot come from untouched memory alone.
        void* used = sdl_memory::Malloc(count);
        Fill(used, count, 9);
        sdl_memory::Free(used);
        auto* block = static_cast<uint8_t*>(sdl_memory::Calloc(count, 1));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(block, block + count), std::vector<uint8_t>(count, 0)) << count;
        sdl_memory::Free(block);
    }
    // SIZE_MAX / 2 × 4 overflows size_t. The test expects null rather than a block of the wrapped
    // size.
    EXPECT_EQ(sdl_memory::Calloc(SIZE_MAX / 2, 4), nullptr);
    EXPECT_EQ(sdl_memory::Malloc(SIZE_MAX - 8), nullptr);
}

TEST(SdlMemory, ReallocKeepsTheBytesAcrossTheLargeBlockLine) {
    // Realloc on nullptr must act as an allocation of 64 bytes.
    void* block = sdl_memory::Realloc(nullptr, 64);
    Fill(block, 64, 1);
    size_t kept = 64;
    // The sizes cross the 1 MB mark upward and downward in turn. At each step the first min(old,
    // new) bytes must survive. For example, going from 3 MB to MB + 5 keeps MB + 5 bytes.
    for (size_t size : {2 * MB, 3 * MB, MB + 5, size_t(1000), 4 * MB, size_t(16)}) {
        block = sdl_memory::Realloc(block, size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_TRUE(Holds(block, kept < size ? kept : size, 1)) << "after growing or shrinking to " << size;
        // Refilling the whole block means the next step checks every byte it keeps.
        Fill(block, size, 1);
        kept = size;
    }
    sdl_memory::Free(block);
}
