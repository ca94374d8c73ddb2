// SDL's memory functions: the C library's for small blocks, 2 MB-aligned mappings advised to be
// huge pages for large ones. A header before every block says which kind it is.
#include "platform/sdl_memory.h"

#include <SDL.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kLargeBlock = size_t(1) << 20;
// Keeps the block after it as aligned as the C library's malloc keeps its own.
constexpr size_t kHeader = 64;

struct Header {
    size_t size;         // what the caller asked for
    void* mapping;       // null for a C library block
    size_t mapping_size;
};
static_assert(sizeof(Header) <= kHeader);

Header* HeaderOf(void* block) { return reinterpret_cast<Header*>(static_cast<char*>(block) - kHeader); }
void* BlockOf(void* header) { return static_cast<char*>(header) + kHeader; }

void* MapLarge(size_t size) {
    if (size > SIZE_MAX - kHeader - 2 * kHugePage) return nullptr;
    // Room to start the block on a huge page boundary.
    const size_t length = ((kHeader + size + kHugePage - 1) & ~(kHugePage - 1)) + kHugePage;
    void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return nullptr;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(mapping) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    char* aligned = reinterpret_cast<char*>(start);
    madvise(aligned, length - (aligned - static_cast<char*>(mapping)), MADV_HUGEPAGE);
    *reinterpret_cast<Header*>(aligned) = {size, mapping, length};
    return BlockOf(aligned);
}

void* Allocate(size_t size) {
    if (size >= kLargeBlock) return MapLarge(size);  // also the sizes kHeader + size would wrap
    void* header = std::malloc(kHeader + size);
    if (header == nullptr) return nullptr;
    *static_cast<Header*>(header) = {size, nullptr, 0};
    return BlockOf(header);
}

}  // namespace

namespace sdl_memory {

void Free(void* block) {
    if (block == nullptr) return;
    Header* header = HeaderOf(block);
    if (header->mapping != nullptr) {
        munmap(header->mapping, header->mapping_size);
    } else {
        std::free(header);
    }
}

void* Malloc(size_t size) { return Allocate(size); }

void* Calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    void* block = Allocate(count * size);
    // Fresh mappings are zero already.
    if (block != nullptr && HeaderOf(block)->mapping == nullptr) std::memset(block, 0, count * size);
    return block;
}

void* Realloc(void* block, size_t size) {
    if (block == nullptr) return Allocate(size);
    Header* header = HeaderOf(block);
    if (header->mapping == nullptr && size < kLargeBlock) {
        void* moved = std::realloc(header, kHeader + size);
        if (moved == nullptr) return nullptr;
        static_cast<Header*>(moved)->size = size;
        return BlockOf(moved);
    }
    void* fresh = Allocate(size);
    if (fresh == nullptr) return nullptr;
    std::memcpy(fresh, block, header->size < size ? header->size : size);
    Free(block);
    return fresh;
}

}  // namespace sdl_memory

bool UseSdlMemoryFunctions() {
    static bool ours = false;
    if (!ours && SDL_GetNumAllocations() == 0) {
        ours = SDL_SetMemoryFunctions(sdl_memory::Malloc, sdl_memory::Calloc, sdl_memory::Realloc,
                                      sdl_memory::Free) == 0;
    }
    return ours;
}
