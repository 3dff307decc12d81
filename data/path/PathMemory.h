#pragma once
// Where the path and storage code takes its memory from: the memory system's shared
// allocator once it exists. Before the memory system starts (and in tests that do not start
// it) blocks come from the C heap; FreePathMemory tells the two apart by the allocator given.
#include <cstdint>

class Allocator;

Allocator* GetPathAllocator();
// Allocates from `allocator` (the C heap when null); null on failure.
void* AllocatePathMemory(uint64_t size, Allocator* allocator, uint64_t alignment = 8);
void FreePathMemory(void* pointer, uint64_t size, Allocator* allocator);
