#pragma once
// Memory of the renderer's members and per-frame arrays: the calling thread's device channel of
// the memory manager while one runs, else the C heap (tests and tools without a memory system).
// A block goes back through RenderMemory::Free whichever source gave it. Any thread.
#include <cstdint>

struct RenderMemory {
    // Null when neither source can serve it; a size of 0 gives null.
    static void* Allocate(uint64_t size, uint64_t alignment = 8);
    // As Allocate, trying the graphics channel first (large or short-lived blocks).
    static void* AllocateGraphics(uint64_t size, uint64_t alignment = 8);
    static void* AllocateZeroed(uint64_t size, uint64_t alignment = 8);
    static void Free(void* block);
};
