#pragma once
// LargePageDescriptorPool: descriptor heaps of 1024 descriptors kept in three page lists that
// rotate with the frame (list = frame counter mod 3). The device keeps two (resource views and
// samplers) and advances them once per frame; nothing takes descriptors from them yet, so pages
// are only made on request. Used from the device's frame step only.
#include "host/gpu/GpuTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host::gpu {
class DescriptorHeap;
class Device;
}

class LargePageDescriptorPool {
public:
    static constexpr uint32_t kDescriptorsPerPage = 1024;
    static constexpr uint32_t kLists = 3;

    LargePageDescriptorPool(host::gpu::Device* device, host::gpu::DescriptorHeapType type) : m_device(device), m_type(type) {}
    ~LargePageDescriptorPool();
    LargePageDescriptorPool(const LargePageDescriptorPool&) = delete;
    LargePageDescriptorPool& operator=(const LargePageDescriptorPool&) = delete;

    // Once per frame: the next list becomes current and its descriptors are free again.
    void AdvanceFrame();
    // Adds a page to the current list; false when no heap can be made.
    bool AddPage();

    uint64_t FrameCounter() const { return m_frameCounter; }
    uint32_t CurrentList() const { return static_cast<uint32_t>(m_frameCounter % kLists); }
    uint32_t UsedDescriptors() const { return m_used; }
    size_t PageCount(uint32_t list) const { return m_pages[list].size(); }

private:
    host::gpu::Device* m_device;
    host::gpu::DescriptorHeapType m_type;
    std::vector<host::gpu::DescriptorHeap*> m_pages[kLists];
    uint64_t m_frameCounter = 0;
    uint32_t m_used = 0;
};
