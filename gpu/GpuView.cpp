#include "gpu/GpuView.h"

#include "gpu/GpuDevice.h"
#include "gpu/GpuTextureImpl.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"
#include "gpu/heap/CpuDescriptorPool.h"
#include "gpu/object/GpuResource.h"

TORVALE_DEFINE_RUNTIME_TYPE(GpuView, GpuObject);

GpuView::GpuView(GpuViewKind kind, GpuResource* texture, GpuFormat format)
    : GpuObject(GpuObjectKind::kOther, 0), m_viewKind(kind), m_texture(texture), m_format(format)
{
    if (m_texture != nullptr)
        m_texture->AddRef();
}

void GpuView::HoldDescriptor(CpuDescriptorPool* pool, int32_t index)
{
    m_pool = pool;
    m_index = index;
}

namespace {
// The native dimension value of a 2D texture view.
constexpr uint32_t kNativeViewTexture2D = 4;
}  // namespace

bool GpuView::WriteDescriptor()
{
    GpuDevice* device = GpuDevice::Get();
    host::gpu::Device* native = device != nullptr ? device->GetNativeDevice() : nullptr;
    if (native == nullptr || m_pool == nullptr || m_index < 0 || m_texture == nullptr ||
        m_texture->Kind() != GpuObjectKind::kTexture)
        return false;
    auto* implementation = static_cast<GpuTextureImpl*>(m_texture->Implementation());
    if (implementation == nullptr || implementation->NativeResource() == nullptr)
        return false;
    host::gpu::ViewDesc desc;
    desc.format = GpuFormatToDxgi(m_format);
    desc.viewDimension = kNativeViewTexture2D;
    desc.countOrMipLevels = implementation->Desc().mipCount;
    const host::gpu::CpuDescriptorHandle handle = m_pool->GetCpuHandle(m_index);
    host::gpu::Resource* resource = implementation->NativeResource();
    switch (m_viewKind) {
    case GpuViewKind::kShaderResource: native->CreateShaderResourceView(resource, &desc, handle); break;
    case GpuViewKind::kRenderTarget: native->CreateRenderTargetView(resource, &desc, handle); break;
    case GpuViewKind::kUnorderedAccess: native->CreateUnorderedAccessView(resource, nullptr, &desc, handle); break;
    }
    return true;
}

host::gpu::CpuDescriptorHandle GpuView::CpuHandle() const
{
    if (m_pool == nullptr || m_index < 0)
        return {};
    return m_pool->GetCpuHandle(m_index);
}

void GpuView::ReleaseContents()
{
    // The pools live with the device: a view outliving its device has no descriptor to give back.
    if (m_pool != nullptr && GpuDevice::Get() != nullptr)
        m_pool->Free(m_index);
    m_pool = nullptr;
    m_index = -1;
    if (m_texture != nullptr)
        m_texture->Release();
    m_texture = nullptr;
    GpuObject::ReleaseContents();
}
