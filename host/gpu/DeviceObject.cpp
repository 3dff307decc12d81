#include "host/gpu/DeviceObject.h"

#include "host/gpu/Device.h"

namespace host::gpu {

namespace {
std::atomic<uint64_t> g_nextSerial{1};
}  // namespace

DeviceObject::DeviceObject(Device* device)
    : m_device(device), m_serial(g_nextSerial.fetch_add(1, std::memory_order_relaxed))
{
    m_device->AddRef();
    m_device->OnObjectCreated();
}

DeviceObject::~DeviceObject()
{
    m_device->OnObjectDestroyed();
    m_device->Release();
}

uint32_t DeviceObject::Release()
{
    const uint32_t remaining = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0)
        OnLastRelease();
    return remaining;
}

}  // namespace host::gpu
