#include "game/services/SequenceMemory.h"

#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MallocAllocator.h"
#include "platform/memory/MemoryManager.h"

namespace {

Allocator* SequenceFallbackAllocator()
{
    static MallocAllocator* fallback = [] {
        auto* allocator = new MallocAllocator();
        (void)allocator->Initialize(nullptr, kLockOwned, nullptr, nullptr);
        return allocator;
    }();
    return fallback;
}

}  // namespace

Allocator* GetSequenceBackingAllocator()
{
    MemoryManager* memory = GetMemoryManager();
    Allocator* small = memory != nullptr ? memory->GetSmallSharedAllocator() : nullptr;
    return small != nullptr ? small : SequenceFallbackAllocator();
}

Allocator* GetSequencePageSource()
{
    MemoryManager* memory = GetMemoryManager();
    Allocator* shared = memory != nullptr ? memory->GetDefaultSharedAllocator() : nullptr;
    return shared != nullptr ? shared : SequenceFallbackAllocator();
}
