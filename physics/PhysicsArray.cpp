#include "physics/PhysicsArray.h"

#include "platform/memory/AllocationCalls.h"

#include <cstring>

bool PhysicsArray::Grow(int32_t newCapacity, uint32_t entrySize)
{
    if (newCapacity <= capacity)
        return true;
    if (allocator == nullptr)
        return false;
    const uint64_t bytes = static_cast<uint64_t>(newCapacity) * entrySize;
    void* grown = AllocateMemory(bytes, allocator, 8);
    if (grown == nullptr)
        return false;
    if (buffer != nullptr) {
        std::memcpy(grown, buffer, static_cast<uint64_t>(size) * entrySize);
        FreeMemory(buffer, static_cast<uint64_t>(capacity) * entrySize, allocator);
    }
    buffer = grown;
    capacity = newCapacity;
    return true;
}

void PhysicsArray::Reset(uint32_t entrySize)
{
    if (buffer != nullptr)
        FreeMemory(buffer, static_cast<uint64_t>(capacity) * entrySize, allocator);
    buffer = nullptr;
    size = 0;
    capacity = 0;
}

void PhysicsArray::Destroy(uint32_t entrySize)
{
    Reset(entrySize);
    allocator = nullptr;
}
