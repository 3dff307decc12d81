#include "data/resource/ResourceMemory.h"

#include "host/memory/VirtualMemory.h"

#include <cstdlib>

void* AllocateResourceMemory(Allocator*, uint64_t size, uint64_t alignment) noexcept
{
    if (size == 0 || alignment == 0 || !ResourceMemoryCouldHold(size))
        return nullptr;
    const uint64_t rounded = (size + alignment - 1) / alignment * alignment;
    if (rounded < size)
        return nullptr;
    return std::aligned_alloc(alignment, rounded);
}

void FreeResourceMemory(Allocator*, void* block) noexcept
{
    std::free(block);
}

bool ResourceMemoryCouldHold(uint64_t size) noexcept
{
    host::PhysicalMemoryStatus status;
    // A machine that cannot tell its memory gets the benefit of the doubt.
    return !host::GetPhysicalMemoryStatus(&status) || status.totalBytes == 0 || size <= status.totalBytes;
}
