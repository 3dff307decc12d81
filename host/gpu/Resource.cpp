#include "host/gpu/Resource.h"

#include "host/gpu/Device.h"
#include "host/gpu/Heap.h"
#include "host/gpu/Scheduler.h"

#include <mutex>
#include <new>

namespace host::gpu {

Resource::Resource(Device* device, const ResourceDesc& desc, HeapType heapType, uint32_t initialState, Heap* heap,
                   uint64_t heapOffset)
    : DeviceObject(device), m_desc(desc), m_heapType(heapType), m_heap(heap)
{
    m_layouts.resize(host::gpu::SubresourceCount(desc));
    m_size = LayOutSubresources(desc, 0, static_cast<uint32_t>(m_layouts.size()), 0, 1, 16, m_layouts.data());
    if (desc.dimension == ResourceDimension::kBuffer)
        m_size = desc.width;
    if (heap != nullptr) {
        heap->AddRef();
        m_bytes = heap->Bytes() + heapOffset;
    } else {
        m_owned.reset(new (std::nothrow) uint8_t[m_size == 0 ? 1 : m_size]());
        m_bytes = m_owned.get();
    }
    m_tracked.resize(m_layouts.size(), TrackedState{initialState, false});
}

Resource::~Resource()
{
    if (m_heap != nullptr)
        m_heap->Release();
}

bool Resource::IsPromotable() const
{
    return IsBuffer() || (m_desc.flags & kResourceFlagAllowSimultaneousAccess) != 0;
}

HResult Resource::Map(uint32_t subresource, const Range*, void** data)
{
    if (m_heapType == HeapType::kDefault || subresource >= m_layouts.size()) {
        GetDevice()->GetValidator().Report("Map of '" + Name() + "': not a CPU-visible resource or no such subresource");
        if (data != nullptr)
            *data = nullptr;
        return kInvalidArg;
    }
    ++m_mapCount;
    if (data != nullptr)
        *data = m_bytes + m_layouts[subresource].offset;
    return kOk;
}

void Resource::Unmap(uint32_t, const Range*)
{
    if (m_mapCount > 0)
        --m_mapCount;
}

uint64_t Resource::GetGPUVirtualAddress() const
{
    return IsBuffer() ? static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m_bytes)) : 0;
}

void Resource::OnLastRelease()
{
    {
        std::lock_guard<std::mutex> lock(GetDevice()->GetScheduler().Mutex());
        if (m_inFlight.load(std::memory_order_acquire) != 0) {
            GetDevice()->GetValidator().Report("resource '" + Name() +
                                               "' destroyed while a queued command list uses it");
            // Kept until the batch has run, so the GPU side never reads freed bytes.
            m_released.store(true, std::memory_order_release);
            return;
        }
    }
    delete this;
}

bool Resource::EndUse()
{
    // Called under the scheduler's lock.
    return m_inFlight.fetch_sub(1, std::memory_order_acq_rel) == 1 && m_released.load(std::memory_order_acquire);
}

}  // namespace host::gpu
