#pragma once
// Storage of the world objects: the singletons that the world-system builder creates once, in
// its fixed order, and destroys in reverse at shutdown.
//
// Every world object is allocated with 64-byte alignment through one allocation interface (the
// memory manager's third shared allocator once the application installs it); its class keeps
// the interface its instances came from, so that deleting the object, through any of its
// interfaces, returns the memory there with the object's full size. Each class's destructor
// clears the class's global pointer; the builder sets it.
//
// A destroy with kWorldObjectSkipFree runs the destructor (the global is cleared) and leaves the
// memory alone. Main thread only: the builder and the teardown passes run there.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "game/loop/WorldSystem.h"
#include "platform/memory/AllocatorRef.h"

// Flags of DestroyWorldObject, as the deleting destructor takes them.
constexpr uint32_t kWorldObjectFree = 1;      // return the memory ...
constexpr uint32_t kWorldObjectSkipFree = 4;  // ... unless this one is set as well

constexpr uint64_t kWorldObjectAlignment = 64;

namespace world_object_detail {

// Used until the application installs the memory manager's interface (and by tests).
class DefaultAllocatorRef final : public AllocatorRef {
public:
    void* Allocate(uint64_t size, uint64_t alignment, void** info) override
    {
        if (info != nullptr) {
            *info = nullptr;
        }
        // Every block is at least 64-byte aligned, so that Free need not know the request.
        const uint64_t aligned = alignment < kWorldObjectAlignment ? kWorldObjectAlignment : alignment;
        return ::operator new(static_cast<size_t>(size), std::align_val_t(aligned), std::nothrow);
    }
    void* AllocateDefault(uint64_t size, void** info) override { return Allocate(size, 8, info); }
    void Free(void* pointer, uint64_t) override
    {
        ::operator delete(pointer, std::align_val_t(kWorldObjectAlignment));
    }
};

inline DefaultAllocatorRef g_defaultAllocator;
inline AllocatorRef* g_installedAllocator = nullptr;

}  // namespace world_object_detail

// The interface new world objects come from; never null.
inline AllocatorRef* GetWorldObjectAllocator()
{
    AllocatorRef* installed = world_object_detail::g_installedAllocator;
    return installed != nullptr ? installed : &world_object_detail::g_defaultAllocator;
}

// Installs the interface for world objects created from now on (null: the default one). Objects
// already alive keep returning their memory to the interface they came from.
inline void SetWorldObjectAllocator(AllocatorRef* allocator)
{
    world_object_detail::g_installedAllocator = allocator;
}

// Base of objects of the creation table that are not world systems.
class WorldObjectRoot {
public:
    virtual ~WorldObjectRoot() = default;
};

// Base of every world object class T: adds the class-level record of the allocation interface
// and the deallocation that uses it. Base is WorldSystem for world systems.
template <class T, class Base = WorldSystem>
class WorldObject : public Base {
public:
    using Base::Base;

    // The interface the instances of T were allocated from.
    static inline AllocatorRef* s_allocator = nullptr;

    // Reached by `delete` through any interface with a virtual destructor: size is sizeof(T).
    static void operator delete(void* pointer, std::size_t size)
    {
        if (pointer != nullptr && s_allocator != nullptr) {
            s_allocator->Free(pointer, size);
        }
    }
    static void operator delete(void*, void*) noexcept {}
};

// Allocates and constructs a T (64-byte aligned) from the current world-object interface and
// records the interface for T. Null when the allocation fails.
template <class T, class... Args>
T* CreateWorldObject(Args&&... args)
{
    AllocatorRef* allocator = GetWorldObjectAllocator();
    void* storage = allocator->Allocate(sizeof(T), kWorldObjectAlignment, nullptr);
    if (storage == nullptr) {
        return nullptr;
    }
    T::s_allocator = allocator;
    return ::new (storage) T(std::forward<Args>(args)...);
}

// The deleting destructor: destroys the object (its destructor clears its global) and, when
// asked to free and not told to skip freeing, returns the memory to the recorded interface.
template <class T>
void DestroyWorldObject(T* object, uint32_t flags = kWorldObjectFree)
{
    if (object == nullptr) {
        return;
    }
    if ((flags & kWorldObjectFree) != 0 && (flags & kWorldObjectSkipFree) == 0) {
        delete object;
    } else {
        object->~T();
    }
}
