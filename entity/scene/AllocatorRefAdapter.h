#pragma once
// AllocatorRefAdapter: lets a standard container take its nodes from an explicit AllocatorRef, so
// that the scene containers allocate and free through the allocator they were made with. The
// adapter only carries the pointer; the AllocatorRef must outlive every container using it.
#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/memory/AllocatorRef.h"

template <class T>
class AllocatorRefAdapter {
public:
    using value_type = T;

    explicit AllocatorRefAdapter(AllocatorRef* allocator) noexcept : m_allocator(allocator) {}
    template <class U>
    AllocatorRefAdapter(const AllocatorRefAdapter<U>& other) noexcept : m_allocator(other.GetRef())
    {
    }

    T* allocate(size_t count)
    {
        void* block = m_allocator != nullptr
                          ? m_allocator->Allocate(uint64_t(count) * sizeof(T), alignof(T) < 8 ? 8 : alignof(T), nullptr)
                          : nullptr;
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* pointer, size_t count) noexcept
    {
        if (m_allocator != nullptr && pointer != nullptr) {
            m_allocator->Free(pointer, uint64_t(count) * sizeof(T));
        }
    }

    AllocatorRef* GetRef() const noexcept { return m_allocator; }

    template <class U>
    bool operator==(const AllocatorRefAdapter<U>& other) const noexcept
    {
        return m_allocator == other.GetRef();
    }

private:
    AllocatorRef* m_allocator;
};
