#pragma once
// The allocation calls every piece of code uses. Every allocation names its allocator; a free may
// name none, and then the owner is found from the address.
//
// When the named allocator is a heap made for the calling thread, small allocations and frees are
// served inline from the heap's owner cache (OwnerCache.h): one field read and a thread-local
// compare decide it; everything else goes to the out-of-line calls below.
#include <cstdint>
#include <new>
#include <utility>

#include "platform/memory/Allocator.h"
#include "platform/memory/OwnerCache.h"

// The result of every zero-size allocation; ignored by every free.
void* GetEmptyMarker();

// AllocateMemory and FreeMemory without the owner-cache shortcut. Marked cold so that callers
// keep the shortcut straight and work out the arguments only on the way here.
[[gnu::cold]] void* AllocateMemoryUncached(uint64_t size, Allocator* allocator, uint64_t alignment);
[[gnu::cold]] void FreeMemoryUncached(void* pointer, uint64_t size, Allocator* allocator);

// Size 0 returns the empty marker; the alignment becomes at least 8. Null when the allocator
// cannot serve the request (or is null).
inline void* AllocateMemory(uint64_t size, Allocator* allocator, uint64_t alignment = 8)
{
    // Class blocks are aligned to the granularity, which is at least 16 where a cache exists.
    if (allocator && (alignment & (alignment - 1)) == 0 && alignment <= 16) {
        OwnerCache* cache = allocator->GetOwnerCache();
        if (cache->IsReadyForCallingThread())
            if (void* block = cache->TryAllocate(size))
                return block;
    }
    return AllocateMemoryUncached(size, allocator, alignment);
}

// As AllocateMemory but records `owner` with the block (regions for sub-allocators); the alignment
// is passed as given.
void* AllocateMemoryFor(uint64_t size, Allocator* allocator, uint64_t alignment, Allocator* owner);

// Frees a block. With a null allocator, or one that checks ownership and does not own the pointer,
// the owner is found from the address; an address nobody owns is ignored.
inline void FreeMemory(void* pointer, uint64_t size = 0, Allocator* allocator = nullptr)
{
    if (allocator) {
        OwnerCache* cache = allocator->GetOwnerCache();
        // Only blocks of the heap's own small-block region are taken here; the rest (other
        // allocators' addresses included) goes the long way.
        if (cache->IsReadyForCallingThread() && cache->TryFree(pointer))
            return;
    }
    FreeMemoryUncached(pointer, size, allocator);
}

// The allocator (root of an expansion chain) that owns the address, or null.
Allocator* FindOwningAllocator(const void* pointer);

// Constructs a T in storage from `allocator` (alignment at least alignof(T)); null on failure.
template <class T, class... Args>
T* NewWith(Allocator* allocator, uint64_t alignment, Args&&... args)
{
    void* storage = AllocateMemory(sizeof(T), allocator, alignment < alignof(T) ? alignof(T) : alignment);
    if (!storage)
        return nullptr;
    return new (storage) T(std::forward<Args>(args)...);
}

// Destroys an object made by NewWith and frees its storage through its owner.
template <class T>
void DeleteWith(T* object, Allocator* allocator = nullptr)
{
    if (!object)
        return;
    object->~T();
    FreeMemory(object, sizeof(T), allocator);
}
