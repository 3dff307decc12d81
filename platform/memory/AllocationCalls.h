#pragma once
// The allocation calls every piece of code uses. Every allocation names its allocator; a free may
// name none, and then the owner is found from the address.
#include <cstdint>
#include <new>
#include <utility>

class Allocator;

// The result of every zero-size allocation; ignored by every free.
void* GetEmptyMarker();

// Size 0 returns the empty marker; the alignment becomes at least 8. Null when the allocator
// cannot serve the request (or is null).
void* AllocateMemory(uint64_t size, Allocator* allocator, uint64_t alignment = 8);
// As AllocateMemory but records `owner` with the block (regions for sub-allocators); the alignment
// is passed as given.
void* AllocateMemoryFor(uint64_t size, Allocator* allocator, uint64_t alignment, Allocator* owner);
// Frees a block. With a null allocator, or one that checks ownership and does not own the pointer,
// the owner is found from the address; an address nobody owns is ignored.
void FreeMemory(void* pointer, uint64_t size = 0, Allocator* allocator = nullptr);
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
