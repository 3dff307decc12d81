#pragma once
// The online services' value factory: the memory every attribute value lives in. It owns a heap
// of its own, from which value objects come, and an AllocatorRef over that heap, from which
// string values take their character blocks. Singleton, created by the platform start-up before
// the online services and destroyed after them; the heap is thread-safe.
#include "platform/core/Result.h"
#include "platform/memory/AllocatorRef.h"
#include "platform/memory/MallocAllocator.h"

#include <cstdint>

class HeapAllocator;

constexpr Result kResultOnlineExists = ResultCode(0x960b0000);
constexpr Result kResultOnlineNoMemory = ResultCode(0x960b0002);

class OnlineValueFactory {
public:
    static OnlineValueFactory* Get();
    // 0x960b0000 when one exists, 0x960b0002 (reported) when it cannot be allocated.
    static Result Create();
    static void Destroy();

    // Memory for a value object (alignment 8); null when the heap is exhausted.
    void* AllocateValue(uint64_t size);
    void FreeValue(void* pointer, uint64_t size);
    AllocatorRef& TextAllocator() { return m_textAllocator; }

private:
    OnlineValueFactory() = default;
    ~OnlineValueFactory();
    Result Initialize();

    MallocAllocator m_backing;
    HeapAllocator* m_heap = nullptr;
    AllocatorRef m_textAllocator;
};
