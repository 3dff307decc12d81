#pragma once
// Data blocks of resources and the manager's own arrays.
#include <cstdint>

class Allocator;

// Null when the size is 0 or the memory cannot be had. A null allocator is the process heap.
void* AllocateResourceMemory(Allocator* allocator, uint64_t size, uint64_t alignment) noexcept;
void FreeResourceMemory(Allocator* allocator, void* block) noexcept;
