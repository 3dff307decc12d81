#pragma once
// QueryPool: a HeapPagePool of native query heaps of one type, for queries of one type.
#include "gpu/heap/HeapPagePool.h"
#include "host/gpu/GpuTypes.h"

namespace host::gpu {
class Device;
class QueryHeap;
}

class QueryPool : public HeapPagePool {
public:
    QueryPool(host::gpu::Device* device, host::gpu::QueryHeapType heapType, host::gpu::QueryType queryType)
        : m_device(device), m_heapType(heapType), m_queryType(queryType)
    {
    }
    ~QueryPool() override { ReleaseAllPages(); }

    host::gpu::QueryType QueryType() const { return m_queryType; }
    host::gpu::QueryHeap* HeapOfPage(uint32_t page);

protected:
    host::gpu::DeviceObject* CreateHeap(uint32_t slotSize) override;

private:
    host::gpu::Device* m_device;
    host::gpu::QueryHeapType m_heapType;
    host::gpu::QueryType m_queryType;
};
