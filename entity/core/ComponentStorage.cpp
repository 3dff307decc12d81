#include "entity/core/ComponentStorage.h"

#include <cstdlib>

#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"

void* AllocateComponentStorage(uint64_t bytes, Allocator** from)
{
    MemoryManager* memory = GetMemoryManager();
    Allocator* allocator = memory != nullptr ? memory->GetDefaultSharedAllocator() : nullptr;
    *from = allocator;
    if (allocator != nullptr) {
        return AllocateMemory(bytes, allocator, 8);
    }
    return std::malloc(static_cast<size_t>(bytes));
}

void FreeComponentStorage(void* block, uint64_t bytes, Allocator* from)
{
    if (block == nullptr) {
        return;
    }
    if (from != nullptr) {
        FreeMemory(block, bytes, from);
        return;
    }
    std::free(block);
}
