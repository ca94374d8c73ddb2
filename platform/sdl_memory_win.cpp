// SDL's allocations on Windows stay SDL's own (the C library's): large pages there need a
// privilege that a game does not have, and the page faults they would save are Linux's concern.
#include "platform/sdl_memory.h"

#include <cstdlib>

namespace sdl_memory {
void* Malloc(size_t size) { return std::malloc(size); }
void* Calloc(size_t count, size_t size) { return std::calloc(count, size); }
void* Realloc(void* block, size_t size) { return std::realloc(block, size); }
void Free(void* block) { std::free(block); }
}  // namespace sdl_memory

bool UseSdlMemoryFunctions() { return false; }
