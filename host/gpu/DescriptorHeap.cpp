#include "host/gpu/DescriptorHeap.h"

namespace host::gpu {

DescriptorHeap::DescriptorHeap(Device* device, const DescriptorHeapDesc& desc)
    : DeviceObject(device), m_desc(desc), m_records(new DescriptorRecord[desc.numDescriptors])
{
}

CpuDescriptorHandle DescriptorHeap::GetCPUDescriptorHandleForHeapStart() const
{
    return {reinterpret_cast<uintptr_t>(m_records.get())};
}

GpuDescriptorHandle DescriptorHeap::GetGPUDescriptorHandleForHeapStart() const
{
    if ((m_desc.flags & kDescriptorHeapFlagShaderVisible) == 0)
        return {};
    return {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m_records.get()))};
}

}  // namespace host::gpu
