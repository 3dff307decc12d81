#include "platform/memory/AllocatorRef.h"

#include "platform/memory/AllocationCalls.h"

void* AllocatorRef::Allocate(uint64_t size, uint64_t alignment, void**)
{
    return AllocateMemory(size, m_allocator, alignment);
}

void* AllocatorRef::AllocateDefault(uint64_t size, void**) { return AllocateMemory(size, m_allocator, 8); }

void AllocatorRef::Free(void* pointer, uint64_t size) { FreeMemory(pointer, size, m_allocator); }
