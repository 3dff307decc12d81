#pragma once
// Where the path and storage code takes its memory from: the memory manager's default shared
// allocator once it exists (else the system allocator, else the malloc allocator). Before the
// memory system starts (and in tests that do not start it) blocks come from the C heap.
// Callers keep the allocator a long-lived block came from and free it there;
// FreePathMemory tells the C heap apart by a null allocator.
#include <cstdint>

class Allocator;

Allocator* GetPathAllocator();
// Allocates from `allocator` (the C heap when null); null on failure.
void* AllocatePathMemory(uint64_t size, Allocator* allocator, uint64_t alignment = 8);
void FreePathMemory(void* pointer, uint64_t size, Allocator* allocator);
