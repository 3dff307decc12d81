#pragma once
// Data blocks of resources and the manager's own arrays.
#include <cstdint>

class Allocator;

// Null when the size is 0 or the memory cannot be had (at once, without asking, when the size
// is beyond ResourceMemoryCouldHold). A null allocator is the process heap.
void* AllocateResourceMemory(Allocator* allocator, uint64_t size, uint64_t alignment) noexcept;
void FreeResourceMemory(Allocator* allocator, void* block) noexcept;

// True when a block of `size` bytes could ever be had: no larger than the machine's memory.
// A load that fails for want of memory waits and tries again only when this holds; otherwise
// it fails once with its code.
bool ResourceMemoryCouldHold(uint64_t size) noexcept;
