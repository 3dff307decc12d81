#pragma once
// AllocatorVector: a vector whose one block comes from the AllocatorRef it was made with. Growth
// takes the larger of the wanted size and one and a half times the current size; more than
// 0xffffffff elements is a length error. Elements are moved into a new block and the old ones
// destroyed in reverse order. Not thread-safe; owned by value.
#include <cstdint>
#include <new>
#include <utility>

#include "platform/core/Result.h"
#include "platform/memory/AllocatorRef.h"
#include "platform/memory/MemoryResults.h"

template <class T>
class AllocatorVector {
public:
    static constexpr uint64_t kMaxElements = 0xffffffffull;

    explicit AllocatorVector(AllocatorRef* allocator) : m_allocator(allocator) {}
    ~AllocatorVector() { Destroy(); }
    AllocatorVector(const AllocatorVector&) = delete;
    AllocatorVector& operator=(const AllocatorVector&) = delete;

    // A block of exactly `count` elements when that is more than the capacity.
    Result Reserve(uint64_t count)
    {
        if (count > kMaxElements) {
            return kMemoryLengthError;
        }
        return count > m_capacity ? Reallocate(uint32_t(count)) : kResultOk;
    }
    // Grows with default-constructed elements or shrinks (destroying the tail in reverse).
    Result Resize(uint64_t count)
    {
        if (count > kMaxElements) {
            return kMemoryLengthError;
        }
        if (count > m_capacity) {
            const Result grown = Reallocate(GrownCapacity(count));
            if (Failed(grown)) {
                return grown;
            }
        }
        while (m_size < count) {
            new (m_data + m_size) T{};
            ++m_size;
        }
        while (m_size > count) {
            m_data[--m_size].~T();
        }
        return kResultOk;
    }
    Result PushBack(T value)
    {
        if (m_size == m_capacity) {
            if (m_size == kMaxElements) {
                return kMemoryLengthError;
            }
            const Result grown = Reallocate(GrownCapacity(uint64_t(m_size) + 1));
            if (Failed(grown)) {
                return grown;
            }
        }
        new (m_data + m_size) T(std::move(value));
        ++m_size;
        return kResultOk;
    }
    // Destroys the elements in reverse order and frees the block.
    void Destroy()
    {
        Clear();
        if (m_data != nullptr) {
            m_allocator->Free(m_data, uint64_t(m_capacity) * sizeof(T));
        }
        m_data = nullptr;
        m_capacity = 0;
    }
    // Destroys the elements in reverse order and keeps the block.
    void Clear()
    {
        while (m_size > 0) {
            m_data[--m_size].~T();
        }
    }

    uint32_t Size() const { return m_size; }
    uint32_t Capacity() const { return m_capacity; }
    bool Empty() const { return m_size == 0; }
    T& operator[](uint32_t index) { return m_data[index]; }
    const T& operator[](uint32_t index) const { return m_data[index]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    AllocatorRef* GetAllocator() const { return m_allocator; }

private:
    uint32_t GrownCapacity(uint64_t wanted) const
    {
        uint64_t grown = uint64_t(m_size) + m_size / 2;
        if (grown < wanted) {
            grown = wanted;
        }
        return uint32_t(grown > kMaxElements ? kMaxElements : grown);
    }
    Result Reallocate(uint32_t capacity)
    {
        const uint64_t bytes = uint64_t(capacity) * sizeof(T);
        void* block = m_allocator != nullptr ? m_allocator->Allocate(bytes, alignof(T) < 8 ? 8 : alignof(T), nullptr)
                                             : nullptr;
        if (block == nullptr) {
            return kMemoryOutOfMemory;
        }
        T* data = static_cast<T*>(block);
        for (uint32_t i = 0; i < m_size; ++i) {
            new (data + i) T(std::move(m_data[i]));
        }
        for (uint32_t i = m_size; i > 0; --i) {
            m_data[i - 1].~T();
        }
        if (m_data != nullptr) {
            m_allocator->Free(m_data, uint64_t(m_capacity) * sizeof(T));
        }
        m_data = data;
        m_capacity = capacity;
        return kResultOk;
    }

    AllocatorRef* m_allocator;
    T* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
};
