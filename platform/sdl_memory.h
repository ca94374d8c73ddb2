// SDL's allocations, with its large blocks on transparent huge pages where the kernel offers them.
#pragma once

#include <cstddef>

// The window's 800 x 600 texture is a 1.9 MB block that SDL clears when it creates it: some 470
// page faults, which on a virtual machine cost more than the rest of the first frame (5.9 ms of
// it measured here). On a 2 MB huge page it is one fault (0.2 ms). Takes effect only while SDL
// holds no memory yet, once a process; true when SDL's allocations are now these functions'.
bool UseSdlMemoryFunctions();

// The functions SDL is given: the C library's for blocks under a megabyte, a mapping advised to
// be huge pages for larger ones, the same contract as malloc, calloc, realloc and free.
namespace sdl_memory {
void* Malloc(size_t size);
void* Calloc(size_t count, size_t size);
void* Realloc(void* block, size_t size);
void Free(void* block);
}  // namespace sdl_memory
