#include "gpu/GpuBufferImpl.h"

#include "gpu/format/GpuDescValidation.h"
#include "gpu/format/GpuNativeDesc.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"

bool GpuBufferImpl::Create(host::gpu::Device* device)
{
    if (device == nullptr || !ValidateBufferDesc(m_desc))
        return false;
    const host::gpu::ResourceDesc native = BuildResourceDesc(m_desc);
    if (host::gpu::Failed(device->CreateCommittedResource(host::gpu::HeapType::kDefault, native, host::gpu::kStateCommon,
                                                          nullptr, &m_resource)))
        return false;
    Owner()->Account(static_cast<uint32_t>(native.width));
    return true;
}

void GpuBufferImpl::ReleaseContents()
{
    if (m_resource != nullptr)
        m_resource->Release();
    m_resource = nullptr;
}
