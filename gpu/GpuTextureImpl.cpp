#include "gpu/GpuTextureImpl.h"

#include "gpu/format/GpuDescValidation.h"
#include "gpu/format/GpuNativeDesc.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"

bool GpuTextureImpl::Create(host::gpu::Device* device)
{
    if (device == nullptr || !ValidateTexture2DDesc(m_desc))
        return false;
    host::gpu::ResourceDesc native;
    host::gpu::ClearValue clear;
    const bool hasClear = BuildResourceDesc(m_desc, false, &native, &clear);
    if (host::gpu::Failed(device->CreateCommittedResource(host::gpu::HeapType::kDefault, native, host::gpu::kStateCommon,
                                                          hasClear ? &clear : nullptr, &m_resource)))
        return false;
    Owner()->Account(static_cast<uint32_t>(m_resource->ByteSize()));
    return true;
}

void GpuTextureImpl::ReleaseContents()
{
    if (m_resource != nullptr)
        m_resource->Release();
    m_resource = nullptr;
}
