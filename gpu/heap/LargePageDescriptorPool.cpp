#include "gpu/heap/LargePageDescriptorPool.h"

#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"

LargePageDescriptorPool::~LargePageDescriptorPool()
{
    for (auto& list : m_pages)
        for (host::gpu::DescriptorHeap* heap : list)
            heap->Release();
}

void LargePageDescriptorPool::AdvanceFrame()
{
    ++m_frameCounter;
    m_used = 0;
}

bool LargePageDescriptorPool::AddPage()
{
    host::gpu::DescriptorHeap* heap = nullptr;
    if (host::gpu::Failed(m_device->CreateDescriptorHeap({m_type, kDescriptorsPerPage, 0, 0}, &heap)))
        return false;
    m_pages[CurrentList()].push_back(heap);
    return true;
}
