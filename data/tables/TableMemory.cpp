#include "data/tables/TableMemory.h"

#include <cstdlib>

void* TableAllocate(Allocator*, size_t size, size_t alignment) noexcept
{
    if (size == 0)
        return nullptr;
    const size_t rounded = (size + alignment - 1) / alignment * alignment;
    if (rounded < size)
        return nullptr;
    return std::aligned_alloc(alignment, rounded);
}

void TableFree(Allocator*, void* block) noexcept
{
    std::free(block);
}
