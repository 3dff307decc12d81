#include "data/resource/ResourceMemory.h"

#include <cstdlib>

void* AllocateResourceMemory(Allocator*, uint64_t size, uint64_t alignment) noexcept
{
    if (size == 0 || alignment == 0)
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
