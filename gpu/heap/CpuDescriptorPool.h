#pragma once
// CpuDescriptorPool: a HeapPagePool of CPU descriptor heaps of one type; the device keeps one per
// type (resource views, samplers, render targets, depth stencils) for the views it creates.
#include "gpu/heap/HeapPagePool.h"
#include "host/gpu/GpuTypes.h"

namespace host::gpu {
class Device;
}

class CpuDescriptorPool : public HeapPagePool {
public:
    CpuDescriptorPool(host::gpu::Device* device, host::gpu::DescriptorHeapType type);
    ~CpuDescriptorPool() override;

    host::gpu::DescriptorHeapType Type() const { return m_type; }
    uint32_t IncrementSize() const { return m_increment; }
    // The CPU handle of an index (its first descriptor for slots of two).
    host::gpu::CpuDescriptorHandle GetCpuHandle(int32_t index);

protected:
    host::gpu::DeviceObject* CreateHeap(uint32_t slotSize) override;
    void OnPageCreated(uint32_t page, PageRecord& record) override;

private:
    host::gpu::Device* m_device;
    host::gpu::DescriptorHeapType m_type;
    uint32_t m_increment;
};
