#include "data/tables/TableMemory.h"

#include "platform/memory/AllocationCalls.h"

#include <cstdlib>

// Without an allocator (tests, tools) the arrays come from the process heap.
void* TableAllocate(Allocator* allocator, size_t size, size_t alignment) noexcept
{
    if (size == 0)
        return nullptr;
    if (allocator)
        return AllocateMemory(size, allocator, alignment);
    const size_t rounded = (size + alignment - 1) / alignment * alignment;
    if (rounded < size)
        return nullptr;
    return std::aligned_alloc(alignment, rounded);
}

void TableFree(Allocator* allocator, void* block) noexcept
{
    if (!block)
        return;
    if (allocator)
        FreeMemory(block, 0, allocator);
    else
        std::free(block);
}
