#include "gpu/object/GpuResource.h"

#include "gpu/object/GpuResourceImpl.h"

TORVALE_DEFINE_RUNTIME_TYPE(GpuResource, GpuObject);

void GpuResource::PrepareRelease()
{
    if (m_implementation != nullptr)
        m_implementation->PrepareDeferredDestroy();
}

void GpuResource::ReleaseContents()
{
    if (m_implementation != nullptr) {
        m_implementation->ReleaseContents();
        delete m_implementation;
        m_implementation = nullptr;
    }
    GpuObject::ReleaseContents();
}

void GpuResource::OnDeviceLost()
{
    if (m_implementation != nullptr)
        m_implementation->OnDeviceLost();
}

bool GpuResource::OnDeviceRestored()
{
    return m_implementation == nullptr || m_implementation->OnDeviceRestored();
}

bool GpuResource::NeedsPreparation() const
{
    return m_implementation != nullptr && m_implementation->IsRegistered();
}

void GpuResource::OnQueuedForRelease()
{
    // The dispatcher's per-frame pass must no longer visit a handle that waits for destruction.
    if (m_implementation != nullptr)
        m_implementation->UnscheduleFrameWork();
}
