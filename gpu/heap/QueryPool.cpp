#include "gpu/heap/QueryPool.h"

#include "host/gpu/Device.h"
#include "host/gpu/QueryHeap.h"

host::gpu::DeviceObject* QueryPool::CreateHeap(uint32_t slotSize)
{
    host::gpu::QueryHeap* heap = nullptr;
    if (host::gpu::Failed(m_device->CreateQueryHeap({m_heapType, slotSize * kSlotsPerPage, 0}, &heap)))
        return nullptr;
    return heap;
}

host::gpu::QueryHeap* QueryPool::HeapOfPage(uint32_t page)
{
    return static_cast<host::gpu::QueryHeap*>(PageHeap(page));
}
