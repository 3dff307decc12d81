#pragma once
// SystemAllocator: the range allocator that holds the memory system's own objects (the page
// manager's tables, the memory manager, heap objects of the shared heaps). Its region is a fixed
// 64 MiB block of the C heap and its first descriptors are embedded, so it stands before any
// other allocator exists. It has no page source: it never grows. Thread-safe (own lock).
#include "host/sync/CriticalSection.h"
#include "platform/memory/RangeAllocator.h"

class SystemAllocator final : public RangeAllocator {
public:
    static constexpr uint64_t kRegionSize = 64ull << 20;
    static constexpr uint32_t kEmbeddedDescriptors = 4096;

    SystemAllocator();
    ~SystemAllocator() override;

    // Takes the region from the C heap and configures; 0x96030003 without a region.
    Result Setup();
    void Shutdown() override;

private:
    host::CriticalSection m_section;
    void* m_heapRegion = nullptr;
    uint64_t m_heapRegionSize = 0;
    RangeDescriptor m_descriptors[kEmbeddedDescriptors];
};
