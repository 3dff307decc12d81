#include "gpu/GpuView.h"

#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/object/GpuResource.h"
#include "gpu/state/ResourceStateTracker.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"

TORVALE_DEFINE_RUNTIME_TYPE(GpuView, GpuObject);

GpuViewDesc GpuViewDesc::Buffer(GpuFormat format, uint32_t firstElement, uint32_t elementCount, uint8_t raw)
{
    GpuViewDesc desc;
    desc.format = format;
    desc.dimension = 1;
    desc.raw = raw;
    desc.values[0] = static_cast<uint16_t>(firstElement);
    desc.values[1] = static_cast<uint16_t>(firstElement >> 16);
    desc.values[2] = static_cast<uint16_t>(elementCount);
    desc.values[3] = static_cast<uint16_t>(elementCount >> 16);
    return desc;
}

GpuViewDesc GpuViewDesc::Texture(GpuFormat format, uint8_t dimension, uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    GpuViewDesc desc;
    desc.format = format;
    desc.dimension = dimension;
    desc.values[0] = a;
    desc.values[1] = b;
    desc.values[2] = c;
    desc.values[3] = d;
    return desc;
}

GpuView::GpuView(GpuViewKind kind, GpuResource* resource, const GpuViewDesc& desc, uint8_t usage)
    : GpuObject(GpuObjectKind::kOther, usage), m_viewKind(kind), m_resource(resource), m_desc(desc)
{
    if (m_resource != nullptr)
        m_resource->AddRef();
}

host::gpu::Resource* GpuView::NativeOf(uint32_t parity) const
{
    if (m_resource == nullptr || m_resource->Implementation() == nullptr)
        return nullptr;
    if (m_resource->Kind() == GpuObjectKind::kTexture)
        return static_cast<GpuTextureImpl*>(m_resource->Implementation())->NativeResource(parity);
    if (m_resource->Kind() == GpuObjectKind::kBuffer)
        return static_cast<GpuBufferImpl*>(m_resource->Implementation())->NativeResource(parity);
    return nullptr;
}

int32_t GpuView::CreateDescriptor(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc) const
{
    GpuDevice* device = GpuDevice::Get();
    if (device == nullptr)
        return -1;
    switch (m_viewKind) {
    case GpuViewKind::kRenderTarget: return device->CreateRenderTargetDescriptor(resource, desc);
    case GpuViewKind::kDepthStencil: return device->CreateDepthStencilDescriptor(resource, desc);
    case GpuViewKind::kShaderResource: return device->CreateShaderResourceDescriptor(resource, desc);
    case GpuViewKind::kUnorderedAccess: return device->CreateUnorderedAccessDescriptor(resource, desc);
    }
    return -1;
}

void GpuView::RewriteDescriptor(int32_t index, host::gpu::Resource* resource, const host::gpu::ViewDesc& desc) const
{
    GpuDevice* device = GpuDevice::Get();
    host::gpu::Device* native = device != nullptr ? device->GetNativeDevice() : nullptr;
    if (native == nullptr || index < 0)
        return;
    const host::gpu::CpuDescriptorHandle handle = device->GetCpuDescriptorHandle(index);
    switch (m_viewKind) {
    case GpuViewKind::kRenderTarget: native->CreateRenderTargetView(resource, &desc, handle); break;
    case GpuViewKind::kDepthStencil: native->CreateDepthStencilView(resource, &desc, handle); break;
    case GpuViewKind::kShaderResource: native->CreateShaderResourceView(resource, &desc, handle); break;
    case GpuViewKind::kUnorderedAccess: native->CreateUnorderedAccessView(resource, nullptr, &desc, handle); break;
    }
}

bool GpuView::Initialize()
{
    if (!Validate())
        return false;
    host::gpu::ViewDesc native;
    if (!BuildNativeDesc(&native))
        return false;
    host::gpu::Resource* first = NativeOf(0);
    if (first == nullptr)
        return false;
    m_indices[0] = CreateDescriptor(first, native);
    if (m_indices[0] < 0)
        return false;
    host::gpu::Resource* second = NativeOf(1);
    m_indices[1] = second == nullptr || second == first ? m_indices[0] : CreateDescriptor(second, native);
    CacheHandles();
    return m_indices[1] >= 0;
}

host::gpu::CpuDescriptorHandle GpuView::CpuHandle(uint32_t parity) const
{
    return m_handles[parity & 1];
}

void GpuView::CacheHandles()
{
    GpuDevice* device = GpuDevice::Get();
    for (uint32_t parity = 0; parity < 2; ++parity)
        m_handles[parity] = device != nullptr && m_indices[parity] >= 0 ? device->GetCpuDescriptorHandle(m_indices[parity])
                                                                         : host::gpu::CpuDescriptorHandle{};
}

bool GpuView::WriteDescriptor()
{
    host::gpu::ViewDesc native;
    if (m_indices[0] < 0 || !BuildNativeDesc(&native) || NativeOf(0) == nullptr)
        return false;
    RewriteDescriptor(m_indices[0], NativeOf(0), native);
    if (m_indices[1] != m_indices[0] && NativeOf(1) != nullptr)
        RewriteDescriptor(m_indices[1], NativeOf(1), native);
    return true;
}

void GpuView::SetShaderResourceMipClamp(uint8_t mip)
{
    if (m_viewKind != GpuViewKind::kShaderResource)
        return;
    uint8_t previous = m_mipClamp.load(std::memory_order_acquire);
    do {
        if (previous == mip)
            return;
    } while (!m_mipClamp.compare_exchange_weak(previous, mip, std::memory_order_acq_rel));
    WriteDescriptor();
}

void GpuView::ReleaseDescriptors()
{
    // The descriptor pools live with the device: a view outliving its device has none to give back.
    GpuDevice* device = GpuDevice::Get();
    if (device != nullptr) {
        if (m_indices[0] >= 0)
            device->FreeDescriptor(m_indices[0]);
        if (m_indices[1] >= 0 && m_indices[1] != m_indices[0])
            device->FreeDescriptor(m_indices[1]);
    }
    m_indices[0] = m_indices[1] = -1;
    CacheHandles();
}

void GpuView::ReleaseContents()
{
    ReleaseDescriptors();
    if (m_source != nullptr)
        m_source->Release();
    m_source = nullptr;
    if (m_resource != nullptr)
        m_resource->Release();
    m_resource = nullptr;
    GpuObject::ReleaseContents();
}

void GpuView::TransitionFor(BarrierBatch& batch, ResourceStateTracker* tracker, uint32_t readState) const
{
    if (tracker == nullptr)
        return;
    std::vector<GpuViewTransition> transitions;
    ListTransitions(transitions);
    const bool read = m_viewKind == GpuViewKind::kShaderResource && readState != 0;
    for (const GpuViewTransition& transition : transitions)
        tracker->Transition(batch,
                            transition.subresource == GpuViewTransition::kAll ? ResourceStateTracker::kAllSubresources
                                                                               : transition.subresource,
                            read ? readState : transition.state);
}
