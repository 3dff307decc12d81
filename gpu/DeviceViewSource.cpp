#include "gpu/DeviceViewSource.h"

#include "gpu/NativeGpuDevice.h"

int32_t DeviceViewSource::CreateView(Kind kind, host::gpu::Resource* resource, const host::gpu::ViewDesc& desc)
{
    if (m_device == nullptr || resource == nullptr)
        return -1;
    switch (kind) {
    case Kind::kRenderTarget: return m_device->CreateRenderTargetDescriptor(resource, desc);
    case Kind::kDepthStencil: return m_device->CreateDepthStencilDescriptor(resource, desc);
    case Kind::kShaderResource: return m_device->CreateShaderResourceDescriptor(resource, desc);
    case Kind::kUnorderedAccess: return m_device->CreateUnorderedAccessDescriptor(resource, desc);
    }
    return -1;
}

void DeviceViewSource::FreeView(int32_t index)
{
    if (m_device != nullptr)
        m_device->FreeDescriptor(index);
}

host::gpu::CpuDescriptorHandle DeviceViewSource::Handle(int32_t index) const
{
    return m_device != nullptr ? m_device->GetCpuDescriptorHandle(index) : host::gpu::CpuDescriptorHandle{};
}
