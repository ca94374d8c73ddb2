// Heap memory taken from the system ahead of need, so that a burst of new objects faults no pages in.
#pragma once

#include <cstddef>

// Touches `bytes` of heap and keeps them with the process once freed: small allocations are then
// carved from memory that is already mapped in. Only where the C library's allocator allows it.
void ReserveHeap(size_t bytes);
