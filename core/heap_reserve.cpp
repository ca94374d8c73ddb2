// Reserving heap: glibc's allocator told to keep its freed top, then one touched block freed into it.
#include "core/heap_reserve.h"

#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// The smallest page there is; touching every 4 KiB touches every page.
constexpr size_t PAGE_BYTES = 4096;
}  // namespace

void ReserveHeap(size_t bytes) {
#ifdef __GLIBC__
    // A block over the mmap threshold would get a mapping of its own and lose it when freed; a free
    // top of the heap over the trim threshold would go back to the system.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * bytes));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * bytes));
    auto* block = static_cast<volatile char*>(std::malloc(bytes));
    if (block == nullptr) return;
    // Volatile, so the writes that fault the pages in cannot be left out.
    for (size_t i = 0; i < bytes; i += PAGE_BYTES) block[i] = 0;
    std::free(const_cast<char*>(block));
#else
    (void)bytes;
#endif
}
