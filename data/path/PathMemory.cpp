#include "data/path/PathMemory.h"

#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MallocAllocator.h"
#include "platform/memory/MemoryManager.h"
#include "platform/memory/MemorySystem.h"

#include <cstdlib>

Allocator* GetPathAllocator()
{
    if (MemoryManager* manager = GetMemoryManager()) {
        if (Allocator* shared = manager->GetDefaultSharedAllocator()) return shared;
    }
    if (Allocator* system = GetSystemAllocator()) return system;
    return GetMallocAllocator();
}

void* AllocatePathMemory(uint64_t size, Allocator* allocator, uint64_t alignment)
{
    if (allocator) return AllocateMemory(size, allocator, alignment);
    if (alignment < 16) alignment = 16;
    const uint64_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

void FreePathMemory(void* pointer, uint64_t size, Allocator* allocator)
{
    if (pointer == nullptr) return;
    if (allocator) FreeMemory(pointer, size, allocator);
    else std::free(pointer);
}
