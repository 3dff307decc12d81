#include "gpu/GpuView.h"

#include "gpu/GpuDevice.h"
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
