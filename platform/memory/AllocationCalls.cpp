#include "platform/memory/AllocationCalls.h"

#include "platform/memory/Allocator.h"
#include "platform/memory/MemorySystem.h"

namespace {
alignas(64) uint8_t g_emptyMarker[64];
}

void* GetEmptyMarker() { return g_emptyMarker; }

void* AllocateMemoryUncached(uint64_t size, Allocator* allocator, uint64_t alignment)
{
    if (size == 0)
        return g_emptyMarker;
    if (!allocator)
        return nullptr;
    void* info = nullptr;
    return allocator->Allocate(size, alignment < 8 ? 8 : alignment, &info);
}

void* AllocateMemoryFor(uint64_t size, Allocator* allocator, uint64_t alignment, Allocator* owner)
{
    if (size == 0)
        return g_emptyMarker;
    if (!allocator)
        return nullptr;
    void* info = nullptr;
    return allocator->AllocateFor(size, alignment, owner, &info);
}

void FreeMemoryUncached(void* pointer, uint64_t size, Allocator* allocator)
{
    if (pointer == g_emptyMarker || !pointer)
        return;
    // The own region answers most ownership checks without the virtual call and its lock.
    if (!allocator || ((allocator->GetFlags() & kAllocatorCheckOwner) && !allocator->InOwnRegion(pointer) &&
                       !allocator->Owns(pointer))) {
        allocator = FindOwningAllocator(pointer);
        if (!allocator)
            return;
    }
    allocator->Free(pointer, size);
}

Allocator* FindOwningAllocator(const void* pointer)
{
    if (Allocator* owner = FindPageOwner(pointer))
        return owner->RootOrSelf();
    Allocator* system = GetSystemAllocator();
    if (system && system->Owns(pointer))
        return system->RootOrSelf();
    return nullptr;
}
