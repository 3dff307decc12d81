#pragma once
// Where the job system's bookkeeping (list nodes, queue blocks, worker objects, wake events)
// comes from. One pair of calls so that every such allocation names the same source.
#include <cstddef>

void* AllocateJobMemory(size_t size, size_t alignment);
void FreeJobMemory(void* block, size_t size, size_t alignment);
