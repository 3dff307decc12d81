#include "render/core/RenderMemory.h"

#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>

namespace {

void* AllocateFrom(Allocator* allocator, uint64_t size, uint64_t alignment)
{
    if (size == 0)
        return nullptr;
    if (alignment < 8)
        alignment = 8;
    if (allocator != nullptr)
        return AllocateMemory(size, allocator, alignment);
    const uint64_t rounded = (size + alignment - 1) & ~(alignment - 1);
    return std::aligned_alloc(alignment, rounded);
}

}  // namespace

void* RenderMemory::Allocate(uint64_t size, uint64_t alignment)
{
    // Without a running memory manager the C heap serves.
    Allocator* device = GetMemoryManager() != nullptr ? MemoryManager::GetThreadDeviceAllocator() : nullptr;
    return AllocateFrom(device, size, alignment);
}

void* RenderMemory::AllocateGraphics(uint64_t size, uint64_t alignment)
{
    Allocator* graphics = GetMemoryManager() != nullptr ? MemoryManager::GetThreadGraphicsAllocator() : nullptr;
    if (graphics != nullptr) {
        if (void* block = AllocateFrom(graphics, size, alignment))
            return block;
    }
    return Allocate(size, alignment);
}

void* RenderMemory::AllocateZeroed(uint64_t size, uint64_t alignment)
{
    void* block = Allocate(size, alignment);
    if (block != nullptr)
        std::memset(block, 0, size);
    return block;
}

void RenderMemory::Free(void* block)
{
    if (block == nullptr)
        return;
    if (FindOwningAllocator(block) != nullptr)
        FreeMemory(block);
    else
        std::free(block);
}
