#pragma once
// Where the job system's bookkeeping (list nodes, queue blocks, worker objects, wake events)
// comes from: the memory manager's small shared heap once it runs, the C++ heap before that.
// Every such allocation names this one pair of calls.
#include <cstddef>

class HeapAllocator;

void* AllocateJobMemory(size_t size, size_t alignment);
void FreeJobMemory(void* block, size_t size, size_t alignment);
// Test hook: the `nth` coming AllocateJobMemory call (1 = the next one) returns null, so that the
// handling of a refused bookkeeping allocation can be exercised. 0 disarms it.
void FailNthJobAllocation(unsigned nth);

// The rule under both, for other platform objects that live on a given heap when the memory
// manager runs: `heap` when it is given and can serve, the C++ heap otherwise. The free goes to
// whichever allocator owns the block.
void* AllocateWithFallback(HeapAllocator* heap, size_t size, size_t alignment);
void FreeWithFallback(void* block, size_t size, size_t alignment);
