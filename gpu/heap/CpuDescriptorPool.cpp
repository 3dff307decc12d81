#include "gpu/heap/CpuDescriptorPool.h"

#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"

CpuDescriptorPool::CpuDescriptorPool(host::gpu::Device* device, host::gpu::DescriptorHeapType type)
    : m_device(device), m_type(type), m_increment(device->GetDescriptorHandleIncrementSize(type))
{
}

CpuDescriptorPool::~CpuDescriptorPool()
{
    ReleaseAllPages();
}

host::gpu::DeviceObject* CpuDescriptorPool::CreateHeap(uint32_t slotSize)
{
    host::gpu::DescriptorHeap* heap = nullptr;
    if (host::gpu::Failed(m_device->CreateDescriptorHeap({m_type, slotSize * kSlotsPerPage, 0, 0}, &heap)))
        return nullptr;
    return heap;
}

void CpuDescriptorPool::OnPageCreated(uint32_t, PageRecord& record)
{
    record.cpuStart = static_cast<host::gpu::DescriptorHeap*>(record.heap)->GetCPUDescriptorHandleForHeapStart().ptr;
}

host::gpu::CpuDescriptorHandle CpuDescriptorPool::GetCpuHandle(int32_t index)
{
    if (index < 0)
        return {};
    const uint32_t page = PageOf(index);
    const uint32_t slot = SlotOf(index);
    host::CriticalSectionScope lock(m_lock);
    if (page >= m_pages.size() || m_pages[page].heap == nullptr)
        return {};
    return {m_pages[page].cpuStart + uintptr_t{slot} * m_pages[page].slotSize * m_increment};
}
