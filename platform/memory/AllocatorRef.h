#pragma once
// AllocatorRef: the three-operation allocation interface over one allocator. Code that only needs
// to allocate and free (containers, singletons) keeps one of these instead of an Allocator.
// Every Allocator embeds one that refers to itself. ChannelAllocatorRef (MemoryManager.h) is the
// form that routes every call to the calling thread's heap of one channel.
#include <cstdint>

class Allocator;

class AllocatorRef {
public:
    explicit AllocatorRef(Allocator* allocator = nullptr) : m_allocator(allocator) {}
    virtual ~AllocatorRef() = default;

    virtual void* Allocate(uint64_t size, uint64_t alignment, void** info);
    // Alignment 8.
    virtual void* AllocateDefault(uint64_t size, void** info);
    virtual void Free(void* pointer, uint64_t size);

    Allocator* GetAllocator() const { return m_allocator; }
    void SetAllocator(Allocator* allocator) { m_allocator = allocator; }

private:
    Allocator* m_allocator;
};
